// The logs the archive's limit removes (earlier logs it would trim anyway,
// the archive's oldest files) are deleted on a thread of their own when
// there are many: a folder holding thousands of them must not hold up the
// start of the run. The stop waits until they are gone.
#pragma once

#include <string>
#include <vector>

// Deletes the files through the logger's storage port, but none that a
// running logger holds open; a few files, or without a thread to spare, at once.
void DeleteInBackground(std::vector<std::wstring> paths);
// Returns once every deletion asked for so far has been made.
void FinishBackgroundDeletes();
