#include "port_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace wexal::qmi {
namespace {

// A GFile of its own type around GIO's local file of the same path.
struct PortFile {
    GObject parent;
    GFile* local;
};

struct PortFileClass {
    GObjectClass parent;
};

GType PortFileType();
GObjectClass* gParentClass = nullptr;

GFile* Local(GFile* file) { return reinterpret_cast<PortFile*>(file)->local; }

GFile* Wrap(GFile* local) {
    auto* file = static_cast<PortFile*>(g_object_new(PortFileType(), nullptr));
    file->local = local;
    return G_FILE(file);
}

void Finalize(GObject* object) {
    g_clear_object(&reinterpret_cast<PortFile*>(object)->local);
    gParentClass->finalize(object);
}

// GIO calls the two-file functions only with two files of one type.
GFile* Dup(GFile* file) { return Wrap(g_file_dup(Local(file))); }
guint Hash(GFile* file) { return g_file_hash(Local(file)); }
gboolean Equal(GFile* a, GFile* b) { return g_file_equal(Local(a), Local(b)); }
gboolean IsNative(GFile* file) { return g_file_is_native(Local(file)); }
gboolean HasUriScheme(GFile* file, const char* scheme) { return g_file_has_uri_scheme(Local(file), scheme); }
char* GetUriScheme(GFile* file) { return g_file_get_uri_scheme(Local(file)); }
char* GetBasename(GFile* file) { return g_file_get_basename(Local(file)); }
char* GetPath(GFile* file) { return g_file_get_path(Local(file)); }
char* GetUri(GFile* file) { return g_file_get_uri(Local(file)); }
char* GetParseName(GFile* file) { return g_file_get_parse_name(Local(file)); }
GFile* GetParent(GFile* file) { return g_file_get_parent(Local(file)); }
gboolean PrefixMatches(GFile* prefix, GFile* file) { return g_file_has_prefix(Local(file), Local(prefix)); }
char* GetRelativePath(GFile* parent, GFile* descendant) {
    return g_file_get_relative_path(Local(parent), Local(descendant));
}
GFile* ResolveRelativePath(GFile* file, const char* path) { return g_file_resolve_relative_path(Local(file), path); }
GFile* GetChildForDisplayName(GFile* file, const char* name, GError** error) {
    return g_file_get_child_for_display_name(Local(file), name, error);
}

GFileType TypeOf(mode_t mode) {
    if (S_ISREG(mode)) return G_FILE_TYPE_REGULAR;
    if (S_ISDIR(mode)) return G_FILE_TYPE_DIRECTORY;
    if (S_ISLNK(mode)) return G_FILE_TYPE_SYMBOLIC_LINK;
    return G_FILE_TYPE_SPECIAL;
}

// The node's type, the one question libqmi and libmbim ask of it, is one
// stat. GIO's local file would also consult the default file system for
// attributes a file system daemon may add, and its first use loads the
// list of GIO's modules; any other question goes to the local file.
GFileInfo* QueryInfo(GFile* file, const char* attributes, GFileQueryInfoFlags flags, GCancellable* cancellable,
                     GError** error) {
    if (g_strcmp0(attributes, G_FILE_ATTRIBUTE_STANDARD_TYPE) != 0) {
        return g_file_query_info(Local(file), attributes, flags, cancellable, error);
    }
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return nullptr;
    char* path = g_file_get_path(Local(file));
    struct stat status {};
    const int result = (flags & G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS) ? ::lstat(path, &status) : ::stat(path, &status);
    const int problem = errno;
    GFileInfo* info = nullptr;
    if (result == 0) {
        info = g_file_info_new();
        g_file_info_set_file_type(info, TypeOf(status.st_mode));
    } else {
        g_set_error(error, G_IO_ERROR, g_io_error_from_errno(problem), "%s: %s", path, g_strerror(problem));
    }
    g_free(path);
    return info;
}

// The one stat in place; GTask still completes it on a later turn of the
// caller's context, as an asynchronous call must.
void QueryInfoAsync(GFile* file, const char* attributes, GFileQueryInfoFlags flags, int, GCancellable* cancellable,
                    GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(file, cancellable, callback, data);
    GError* error = nullptr;
    GFileInfo* info = QueryInfo(file, attributes, flags, cancellable, &error);
    if (info) {
        g_task_return_pointer(task, info, g_object_unref);
    } else {
        g_task_return_error(task, error);
    }
    g_object_unref(task);
}

GFileInfo* QueryInfoFinish(GFile*, GAsyncResult* result, GError** error) {
    return static_cast<GFileInfo*>(g_task_propagate_pointer(G_TASK(result), error));
}

void InitFile(gpointer table, gpointer) {
    auto* iface = static_cast<GFileIface*>(table);
    iface->dup = Dup;
    iface->hash = Hash;
    iface->equal = Equal;
    iface->is_native = IsNative;
    iface->has_uri_scheme = HasUriScheme;
    iface->get_uri_scheme = GetUriScheme;
    iface->get_basename = GetBasename;
    iface->get_path = GetPath;
    iface->get_uri = GetUri;
    iface->get_parse_name = GetParseName;
    iface->get_parent = GetParent;
    iface->prefix_matches = PrefixMatches;
    iface->get_relative_path = GetRelativePath;
    iface->resolve_relative_path = ResolveRelativePath;
    iface->get_child_for_display_name = GetChildForDisplayName;
    iface->query_info = QueryInfo;
    iface->query_info_async = QueryInfoAsync;
    iface->query_info_finish = QueryInfoFinish;
}

void InitClass(gpointer klass, gpointer) {
    gParentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = Finalize;
}

// Each object that links this file registers a type of its own, once per
// load: both objects of the library do, and the tool may unload
// libwexal-qmi.so and load it again, while GLib keeps every type it was
// given. So each takes the first free name. A type of an unloaded copy is
// never used again: no file outlives its copy, since the device that holds
// it is dropped when its port closes, and at the latest with the library's
// main context, before the copy is unloaded.
GType PortFileType() {
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(PortFileClass);
        info.class_init = InitClass;
        info.instance_size = sizeof(PortFile);
        std::string name = "WexalPortFile";
        for (unsigned copy = 2; g_type_from_name(name.c_str()) != 0; ++copy) name = "WexalPortFile" + std::to_string(copy);
        const GType registered = g_type_register_static(G_TYPE_OBJECT, name.c_str(), &info, GTypeFlags(0));
        GInterfaceInfo file{};
        file.interface_init = InitFile;
        g_type_add_interface_static(registered, G_TYPE_FILE, &file);
        return registered;
    }();
    return type;
}

}  // namespace

// A device node is a local file whatever the default file system is.
GFile* NewPortFile(const std::string& path) { return Wrap(g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str())); }

}  // namespace wexal::qmi
