// The file a QMI port is opened from answers as GIO's own local file of the
// same path does: the node's type, following a link or not, the error for a
// missing node, any other question; and asked asynchronously, it answers on
// a later turn of the caller's context.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "port_file.h"

namespace wexal::qmi {
namespace {

struct Answer {
    bool answered = false;
    GFileType type = G_FILE_TYPE_UNKNOWN;
    int errorCode = -1;  // a GIOErrorEnum, -1 without an error
};

Answer FromInfo(GFileInfo* info, GError* error) {
    Answer answer;
    answer.answered = true;
    if (info) {
        answer.type = g_file_info_get_file_type(info);
        g_object_unref(info);
    }
    if (error) {
        answer.errorCode = error->domain == G_IO_ERROR ? error->code : -2;
        g_error_free(error);
    }
    return answer;
}

Answer Query(GFile* file, GFileQueryInfoFlags flags) {
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE, flags, nullptr, &error);
    return FromInfo(info, error);
}

void Collect(GObject* file, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info_finish(G_FILE(file), result, &error);
    *static_cast<Answer*>(data) = FromInfo(info, error);
}

class PortFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wexal-port-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        regular_ = folder_ + "/regular";
        link_ = folder_ + "/link";
        ASSERT_TRUE(g_file_set_contents(regular_.c_str(), "x", 1, nullptr));
        ASSERT_EQ(symlink("/dev/null", link_.c_str()), 0);
        context_ = g_main_context_new();
        g_main_context_push_thread_default(context_);
    }
    void TearDown() override {
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
        unlink(link_.c_str());
        unlink(regular_.c_str());
        rmdir(folder_.c_str());
    }

    std::string folder_;
    std::string regular_;
    std::string link_;
    GMainContext* context_ = nullptr;
};

TEST_F(PortFileTest, AnswersEveryNodeAsGiosLocalFile) {
    const struct {
        std::string path;
        GFileQueryInfoFlags flags;
    } cases[] = {
        {"/dev/null", G_FILE_QUERY_INFO_NONE},
        {regular_, G_FILE_QUERY_INFO_NONE},
        {folder_, G_FILE_QUERY_INFO_NONE},
        {link_, G_FILE_QUERY_INFO_NONE},
        {link_, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS},
        {folder_ + "/missing", G_FILE_QUERY_INFO_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.flags ? " (not followed)" : ""));
        GFile* local = g_file_new_for_path(c.path.c_str());
        GFile* port = NewPortFile(c.path);
        const Answer expected = Query(local, c.flags);
        const Answer got = Query(port, c.flags);
        EXPECT_EQ(got.type, expected.type);
        EXPECT_EQ(got.errorCode, expected.errorCode);
        char* path = g_file_get_path(port);
        EXPECT_STREQ(path, c.path.c_str());
        g_free(path);
        g_object_unref(port);
        g_object_unref(local);
    }
}

TEST_F(PortFileTest, AnAsynchronousQueryAnswersOnALaterTurn) {
    GFile* port = NewPortFile("/dev/null");
    Answer answer;
    g_file_query_info_async(port, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT,
                            nullptr, Collect, &answer);
    EXPECT_FALSE(answer.answered);
    for (int turn = 0; turn < 100 && !answer.answered; ++turn) g_main_context_iteration(context_, FALSE);
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.type, G_FILE_TYPE_SPECIAL);
    EXPECT_EQ(answer.errorCode, -1);

    // Cancelled before it is asked: the cancellation, not the stat.
    GCancellable* cancel = g_cancellable_new();
    g_cancellable_cancel(cancel);
    answer = Answer{};
    g_file_query_info_async(port, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE, G_PRIORITY_DEFAULT, cancel,
                            Collect, &answer);
    for (int turn = 0; turn < 100 && !answer.answered; ++turn) g_main_context_iteration(context_, FALSE);
    EXPECT_EQ(answer.errorCode, G_IO_ERROR_CANCELLED);
    g_object_unref(cancel);
    g_object_unref(port);
}

TEST_F(PortFileTest, OtherQuestionsAndCopiesAreTheLocalFiles) {
    GFile* port = NewPortFile(regular_);
    GFileInfo* info = g_file_query_info(port, G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(g_file_info_get_name(info), "regular");
    EXPECT_EQ(g_file_info_get_size(info), 1);
    g_object_unref(info);

    GFile* copy = g_file_dup(port);
    EXPECT_TRUE(g_file_equal(copy, port));
    EXPECT_EQ(g_file_hash(copy), g_file_hash(port));
    char* uri = g_file_get_uri(copy);
    EXPECT_EQ(std::string(uri), "file://" + regular_);
    g_free(uri);
    GFile* parent = g_file_get_parent(port);
    char* parentPath = g_file_get_path(parent);
    EXPECT_EQ(std::string(parentPath), folder_);
    g_free(parentPath);
    g_object_unref(parent);
    g_object_unref(copy);
    g_object_unref(port);
}

}  // namespace
}  // namespace wexal::qmi
