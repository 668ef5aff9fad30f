// The tests' own FUSE file system: one directory of regular files held in memory, served
// single-threaded, with no cache in the kernel above it (every look, every read and write
// reaches it), and with the faults that the host door must stand that no local file system
// shows:
//   --refuse-rename-flags    a rename with flags (RENAME_NOREPLACE) is refused with EINVAL, as
//                            on NFS;
//   --refuse-data-search     SEEK_DATA and SEEK_HOLE are refused with EINVAL, and FIEMAP is
//                            not known, so no one can tell where a file's data lies;
//   --appears NAME:N         the Nth look at NAME finds nothing, and the name is made right
//                            after it (holding "made meanwhile"), as by another program.
//   --keeps NAME             the unlink of NAME is refused (EPERM), as by a server that keeps
//                            the name for a program of its own.
// And those a test arms when it is ready, by setting the extended attribute "user.fp-test" on
// the root (the call returns once the fault is armed):
//   drop-writes              from now on every write is answered as done and kept nowhere;
//   interrupt-once           the next request of every kind is answered EINTR, as a server
//                            does when a signal cuts the wait short;
//   calm                     neither of them any more.
//
//   fp_test_fuse_fs MOUNT_POINT [OPTIONS]     (runs until the mount point is unmounted)

#define FUSE_USE_VERSION 35
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr off_t kChunk = off_t{64} * 1024;

struct Node {
  std::uint64_t inode = 0;
  mode_t mode = S_IFREG | 0644;
  nlink_t links = 1;
  uid_t owner = 0;
  gid_t group = 0;
  off_t size = 0;
  timespec accessed{}, modified{}, changed{};
  // The bytes in chunks of kChunk by their number; a chunk never written reads as zeros.
  std::map<off_t, std::vector<char>> chunks;
};

struct State {
  bool refuseRenameFlags = false;
  bool refuseDataSearch = false;
  std::string appearing;  // "/NAME"
  int appearsAtLook = 0;
  int looksAtAppearing = 0;
  std::string kept;  // "/NAME"

  bool dropWrites = false;
  bool interruptOnce = false;
  std::set<std::string> interrupted;  // the kinds of request answered EINTR since armed

  Node root;
  std::map<std::string, std::shared_ptr<Node>> names;  // "/NAME" to its file
  std::map<std::uint64_t, std::shared_ptr<Node>> handles;
  std::uint64_t nextInode = 2;
  std::uint64_t nextHandle = 1;
};

State& state() {
  return *static_cast<State*>(fuse_get_context()->private_data);
}

timespec now() {
  timespec time{};
  ::clock_gettime(CLOCK_REALTIME, &time);
  return time;
}

// -EINTR for the first request of its kind once interrupt-once is armed; 0 otherwise.
int interruption(const char* kind) {
  State& s = state();
  if (!s.interruptOnce || !s.interrupted.insert(kind).second) return 0;
  return -EINTR;
}

std::shared_ptr<Node> make(const std::string& path, mode_t mode) {
  State& s = state();
  auto node = std::make_shared<Node>();
  node->inode = s.nextInode++;
  node->mode = S_IFREG | (mode & 07777);
  node->owner = fuse_get_context()->uid;
  node->group = fuse_get_context()->gid;
  node->accessed = node->modified = node->changed = now();
  s.names[path] = node;
  return node;
}

// The file a request names: by its open handle where it has one (also once all its names have
// gone), else by its path.
Node* find(const char* path, const fuse_file_info* fi) {
  State& s = state();
  if (fi != nullptr && fi->fh != 0) {
    const auto open = s.handles.find(fi->fh);
    return open == s.handles.end() ? nullptr : open->second.get();
  }
  if (path == nullptr) return nullptr;
  if (std::strcmp(path, "/") == 0) return &s.root;
  const auto named = s.names.find(path);
  return named == s.names.end() ? nullptr : named->second.get();
}

void setSize(Node& node, off_t size) {
  node.chunks.erase(node.chunks.lower_bound((size + kChunk - 1) / kChunk), node.chunks.end());
  if (size % kChunk != 0) {
    const auto last = node.chunks.find(size / kChunk);
    if (last != node.chunks.end())
      std::fill(last->second.begin() + size % kChunk, last->second.end(), '\0');
  }
  node.size = size;
  node.modified = node.changed = now();
}

void* onInitialise(fuse_conn_info* /*connection*/, fuse_config* config) {
  // Nothing is kept above the file system: every look and every byte comes here.
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  config->attr_timeout = 0;
  config->direct_io = 1;
  config->use_ino = 1;
  config->hard_remove = 1;
  config->nullpath_ok = 1;
  return fuse_get_context()->private_data;
}

int onGetAttributes(const char* path, struct stat* st, fuse_file_info* fi) {
  if (const int e = interruption("getattr")) return e;
  State& s = state();
  if (fi == nullptr && path != nullptr && path == s.appearing && s.appearsAtLook > 0 &&
      s.names.count(path) == 0 && ++s.looksAtAppearing == s.appearsAtLook) {
    const char made[] = "made meanwhile";
    auto node = make(path, 0644);
    node->chunks[0].assign(made, made + sizeof made - 1);
    node->chunks[0].resize(kChunk);
    node->size = sizeof made - 1;
    return -ENOENT;  // what was looked at; the name is there from now on
  }
  const Node* node = find(path, fi);
  if (node == nullptr) return -ENOENT;
  *st = {};
  st->st_ino = node->inode;
  st->st_mode = node->mode;
  st->st_nlink = node->links;
  st->st_uid = node->owner;
  st->st_gid = node->group;
  st->st_size = node->size;
  st->st_blksize = 4096;
  st->st_blocks = static_cast<blkcnt_t>(node->chunks.size()) * (kChunk / 512);
  st->st_atim = node->accessed;
  st->st_mtim = node->modified;
  st->st_ctim = node->changed;
  return 0;
}

int onReadDirectory(const char* /*path*/, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
                    fuse_file_info* /*fi*/, fuse_readdir_flags /*flags*/) {
  if (const int e = interruption("readdir")) return e;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  for (const auto& [name, node] : state().names)
    fill(buffer, name.c_str() + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int onOpenDirectory(const char* /*path*/, fuse_file_info* /*fi*/) {
  return interruption("opendir");
}

int handOut(const std::string& path, fuse_file_info* fi) {
  State& s = state();
  fi->fh = s.nextHandle++;
  s.handles[fi->fh] = s.names.at(path);
  fi->direct_io = 1;
  return 0;
}

int onCreate(const char* path, mode_t mode, fuse_file_info* fi) {
  if (const int e = interruption("create")) return e;
  if (std::strchr(path + 1, '/') != nullptr) return -ENOENT;
  if (state().names.count(path) != 0) return -EEXIST;
  make(path, mode);
  return handOut(path, fi);
}

int onOpen(const char* path, fuse_file_info* fi) {
  if (const int e = interruption("open")) return e;
  if (state().names.count(path) == 0) return -ENOENT;
  return handOut(path, fi);
}

int onRead(const char* /*path*/, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  if (const int e = interruption("read")) return e;
  const Node* node = find(nullptr, fi);
  if (node == nullptr) return -EBADF;
  if (offset >= node->size) return 0;
  const auto length = static_cast<off_t>(std::min<std::uint64_t>(size, node->size - offset));
  for (off_t at = 0; at < length;) {
    const off_t within = (offset + at) % kChunk;
    const off_t piece = std::min(length - at, kChunk - within);
    const auto chunk = node->chunks.find((offset + at) / kChunk);
    if (chunk == node->chunks.end())
      std::memset(buffer + at, 0, piece);
    else
      std::memcpy(buffer + at, chunk->second.data() + within, piece);
    at += piece;
  }
  return static_cast<int>(length);
}

int onWrite(const char* /*path*/, const char* buffer, size_t size, off_t offset,
            fuse_file_info* fi) {
  if (const int e = interruption("write")) return e;
  Node* node = find(nullptr, fi);
  if (node == nullptr) return -EBADF;
  if (state().dropWrites) return static_cast<int>(size);  // done, as far as anyone can tell
  const auto length = static_cast<off_t>(size);
  for (off_t at = 0; at < length;) {
    const off_t within = (offset + at) % kChunk;
    const off_t piece = std::min(length - at, kChunk - within);
    std::vector<char>& chunk = node->chunks[(offset + at) / kChunk];
    chunk.resize(kChunk);
    std::memcpy(chunk.data() + within, buffer + at, piece);
    at += piece;
  }
  node->size = std::max(node->size, offset + length);
  node->modified = node->changed = now();
  return static_cast<int>(size);
}

int onTruncate(const char* path, off_t size, fuse_file_info* fi) {
  if (const int e = interruption("truncate")) return e;
  Node* node = find(path, fi);
  if (node == nullptr) return -ENOENT;
  if (!state().dropWrites) setSize(*node, size);
  return 0;
}

int onChangeMode(const char* path, mode_t mode, fuse_file_info* fi) {
  Node* node = find(path, fi);
  if (node == nullptr) return -ENOENT;
  node->mode = (node->mode & S_IFMT) | (mode & 07777);
  node->changed = now();
  return 0;
}

int onChangeOwner(const char* path, uid_t owner, gid_t group, fuse_file_info* fi) {
  Node* node = find(path, fi);
  if (node == nullptr) return -ENOENT;
  if (owner != static_cast<uid_t>(-1)) node->owner = owner;
  if (group != static_cast<gid_t>(-1)) node->group = group;
  node->changed = now();
  return 0;
}

int onSetTimes(const char* path, const timespec times[2], fuse_file_info* fi) {
  Node* node = find(path, fi);
  if (node == nullptr) return -ENOENT;
  const timespec at = now();
  node->accessed = times[0].tv_nsec == UTIME_NOW ? at : times[0];
  node->modified = times[1].tv_nsec == UTIME_NOW ? at : times[1];
  node->changed = at;
  return 0;
}

int onUnlink(const char* path) {
  if (const int e = interruption("unlink")) return e;
  State& s = state();
  const auto named = s.names.find(path);
  if (named == s.names.end()) return -ENOENT;
  if (path == s.kept) return -EPERM;
  --named->second->links;
  named->second->changed = now();
  s.names.erase(named);
  return 0;
}

int onRename(const char* from, const char* to, unsigned int flags) {
  if (const int e = interruption("rename")) return e;
  State& s = state();
  if (flags != 0 && s.refuseRenameFlags) return -EINVAL;
  if ((flags & ~RENAME_NOREPLACE) != 0) return -EINVAL;
  const auto moved = s.names.find(from);
  if (moved == s.names.end()) return -ENOENT;
  if (std::strchr(to + 1, '/') != nullptr) return -ENOENT;
  const auto taken = s.names.find(to);
  if (taken != s.names.end()) {
    if ((flags & RENAME_NOREPLACE) != 0) return -EEXIST;
    if (taken->second == moved->second) return 0;
    --taken->second->links;  // replaced
  }
  auto node = moved->second;
  s.names.erase(moved);
  s.names[to] = node;
  node->changed = now();
  return 0;
}

int onLink(const char* from, const char* to) {
  if (const int e = interruption("link")) return e;
  State& s = state();
  const auto linked = s.names.find(from);
  if (linked == s.names.end()) return -ENOENT;
  if (std::strchr(to + 1, '/') != nullptr) return -ENOENT;
  if (s.names.count(to) != 0) return -EEXIST;
  s.names[to] = linked->second;
  ++linked->second->links;
  linked->second->changed = now();
  return 0;
}

int onFlush(const char* /*path*/, fuse_file_info* /*fi*/) {
  return interruption("flush");
}

int onRelease(const char* /*path*/, fuse_file_info* fi) {
  state().handles.erase(fi->fh);
  return 0;
}

int onFsync(const char* /*path*/, int /*dataOnly*/, fuse_file_info* /*fi*/) {
  return interruption("fsync");
}

int onFsyncDirectory(const char* /*path*/, int /*dataOnly*/, fuse_file_info* /*fi*/) {
  return interruption("fsyncdir");
}

int onStatfs(const char* /*path*/, struct statvfs* fs) {
  if (const int e = interruption("statfs")) return e;
  *fs = {};
  fs->f_bsize = fs->f_frsize = 4096;
  fs->f_blocks = fs->f_bfree = fs->f_bavail = 1U << 20;
  fs->f_files = fs->f_ffree = 1U << 16;
  fs->f_namemax = 255;
  return 0;
}

off_t onSeek(const char* /*path*/, off_t /*offset*/, int /*whence*/, fuse_file_info* /*fi*/) {
  if (const int e = interruption("lseek")) return e;
  return -EINVAL;  // only asked with --refuse-data-search: see main()
}

// The test's switch: "drop-writes", "interrupt-once" or "calm" set on the root.
int onSetExtendedAttribute(const char* path, const char* name, const char* value, size_t size,
                           int /*flags*/) {
  if (std::strcmp(path, "/") != 0 || std::strcmp(name, "user.fp-test") != 0) return -ENOTSUP;
  State& s = state();
  const std::string what(value, size);
  if (what == "drop-writes") {
    s.dropWrites = true;
  } else if (what == "interrupt-once") {
    s.interruptOnce = true;
    s.interrupted.clear();
  } else if (what == "calm") {
    s.dropWrites = false;
    s.interruptOnce = false;
  } else {
    return -EINVAL;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  State s;
  s.root.inode = 1;
  s.root.mode = S_IFDIR | 0755;
  s.root.links = 2;
  s.root.accessed = s.root.modified = s.root.changed = now();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s MOUNT_POINT [OPTIONS]\n", argv[0]);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--refuse-rename-flags") {
      s.refuseRenameFlags = true;
    } else if (option == "--refuse-data-search") {
      s.refuseDataSearch = true;
    } else if (option == "--appears" && i + 1 < argc) {
      const std::string named = argv[++i];
      const auto colon = named.rfind(':');
      if (colon == std::string::npos) return 2;
      s.appearing = "/" + named.substr(0, colon);
      s.appearsAtLook = std::stoi(named.substr(colon + 1));
    } else if (option == "--keeps" && i + 1 < argc) {
      s.kept = "/" + std::string(argv[++i]);
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], option.c_str());
      return 2;
    }
  }

  fuse_operations operations{};
  operations.init = onInitialise;
  operations.getattr = onGetAttributes;
  operations.readdir = onReadDirectory;
  operations.opendir = onOpenDirectory;
  operations.create = onCreate;
  operations.open = onOpen;
  operations.read = onRead;
  operations.write = onWrite;
  operations.truncate = onTruncate;
  operations.chmod = onChangeMode;
  operations.chown = onChangeOwner;
  operations.utimens = onSetTimes;
  operations.unlink = onUnlink;
  operations.rename = onRename;
  operations.link = onLink;
  operations.flush = onFlush;
  operations.release = onRelease;
  operations.fsync = onFsync;
  operations.fsyncdir = onFsyncDirectory;
  operations.statfs = onStatfs;
  operations.setxattr = onSetExtendedAttribute;
  // Without it the kernel searches the file itself and finds it all data.
  if (s.refuseDataSearch) operations.lseek = onSeek;

  // In the foreground, one request at a time, with the kernel's own permission checks.
  std::vector<char*> args = {argv[0],
                             const_cast<char*>("-f"),
                             const_cast<char*>("-s"),
                             const_cast<char*>("-o"),
                             const_cast<char*>("default_permissions,allow_other,fsname=fp-test"),
                             argv[1]};
  return fuse_main(static_cast<int>(args.size()), args.data(), &operations, &s);
}
