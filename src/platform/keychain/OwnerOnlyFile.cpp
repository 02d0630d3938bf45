/*
 * Keeps a map of names to texts as one JSON object on disk, with no copy in memory between calls:
 * each operation loads the file afresh. load() examines the opened file before it parses it and
 * takes a missing file for an empty map. write() and remove() change the loaded map and pass it
 * whole to save(), which fills a temporary file and renames it into place. A failed load ends the
 * operation at once, so a refused file is not overwritten by a map that lacks its items.
 */
#include "platform/keychain/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

namespace peregra::platform::keychain {

namespace {

using foundation::Result;
using Done = Result<std::monostate>;

// 1,048,576 bytes; load() accepts a file of exactly this size and refuses one byte more.
constexpr std::size_t largestFile = 1 << 20;

std::string systemError(int code) { return std::strerror(code); }

// Closes a descriptor when it goes.
class Descriptor {
public:
    // Takes ownership. The negative result of a failed open is accepted too, and is not closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must close it; the destructor then finds -1 and does
    // nothing.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// One write may take only part of the bytes: if 4 of 10 are taken, the next round offers the 6
// from offset 4. An interrupted call is repeated, while a result of zero counts as failure so that
// the loop can't spin forever.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

OwnerOnlyFile::OwnerOnlyFile(std::filesystem::path file) : file_(std::move(file)) {}

Result<OwnerOnlyFile::Items> OwnerOnlyFile::load() const {
    const std::string where = file_.string();
    // O_NOFOLLOW makes a symbolic link at the last path component fail with ELOOP. O_NONBLOCK
    // keeps the open from waiting on a FIFO before the regular-file check below can refuse it.
    Descriptor fd(::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // Before the first write there is no file, which is an empty store and not an error.
        if (errno == ENOENT) return Items{};
        if (errno == ELOOP)
            return Result<Items>::failure(where + " is a symbolic link, not a credential file");
        return Result<Items>::failure("cannot open " + where + ": " + systemError(errno));
    }
    struct stat status {};
    // Asks about the open descriptor, not the path, so the checks below hold for the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0) {
        return Result<Items>::failure("cannot examine " + where + ": " + systemError(errno));
    }
    if (!S_ISREG(status.st_mode)) return Result<Items>::failure(where + " is not a regular file");
    if (status.st_uid != ::geteuid()) {
        return Result<Items>::failure(where + " belongs to another user; it is not read");
    }
    // 077 covers the group and other bits: mode 0640 leaves 040 and is refused, 0600 leaves 0 and
    // passes.
    if ((status.st_mode & 077) != 0) {
        return Result<Items>::failure(where + " is open to other users; it is not read");
    }
    if (static_cast<std::size_t>(status.st_size) > largestFile) {
        return Result<Items>::failure(where + " is too large to be a credential file");
    }
    std::string bytes;
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Result<Items>::failure("cannot read " + where + ": " + systemError(errno));
        if (n == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(n));
        // Checked again while reading because the file may have grown since fstat gave its size.
        if (bytes.size() > largestFile) {
            return Result<Items>::failure(where + " is too large to be a credential file");
        }
    }
    // With exceptions turned off, malformed text gives a discarded value, which is not an object;
    // an empty file is therefore refused as corrupt as well.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object()) return Result<Items>::failure(where + " is corrupt: not a JSON object");
    Items items;
    for (const auto& [name, value] : document.items()) {
        // One item of another type refuses the whole file; skipping it would lose it at the next
        // save.
        if (!value.is_string()) {
            return Result<Items>::failure(where + " is corrupt: the item \"" + name + "\" is not a text");
        }
        items.emplace(name, value.get<std::string>());
    }
    return items;
}

Done OwnerOnlyFile::save(const Items& items) const {
    const std::filesystem::path directory = file_.parent_path();
    const std::string place = directory.string();
    // The parents (the application's data directory) get the usual mode; this one is private.
    std::error_code ignored;
    // The error is ignored because a parent that could not be made shows up as a failure of mkdir
    // just below.
    std::filesystem::create_directories(directory.parent_path(), ignored);
    // EEXIST only says that something has this name; the checks that follow find out whether it is
    // a directory of this user.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        return Done::failure("cannot make " + place + ": " + systemError(errno));
    }
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a directory fails the directory check.
    if (::lstat(directory.c_str(), &status) != 0) {
        return Done::failure("cannot examine " + place + ": " + systemError(errno));
    }
    if (!S_ISDIR(status.st_mode)) return Done::failure(place + " is not a directory");
    if (status.st_uid != ::geteuid()) return Done::failure(place + " belongs to another user");
    if ((status.st_mode & 0777) != 0700 && ::chmod(directory.c_str(), 0700) != 0) {
        return Done::failure("cannot close " + place + " to other users: " + systemError(errno));
    }

    nlohmann::json document = nlohmann::json::object();
    for (const auto& [name, value] : items) document[name] = value;
    const std::string bytes = document.dump();

    // mkostemp replaces the six X's in place. The temporary file is in the target's own directory
    // because rename is atomic only within one file system.
    std::string temporary = (directory / (file_.filename().string() + ".XXXXXX")).string();
    Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
    if (fd.get() < 0) return Done::failure("cannot write in " + place + ": " + systemError(errno));
    const auto fail = [&](const std::string& what) {
        // Saved first, since unlink may change errno before the message is built.
        const int code = errno;
        ::unlink(temporary.c_str());
        return Done::failure(what + " " + file_.string() + ": " + systemError(code));
    };
    // The mode is settled before the first secret byte is written.
    if (::fchmod(fd.get(), 0600) != 0) return fail("cannot protect");
    // Synced before the rename, so that after a crash the final name does not lead to contents
    // that never reached the disk.
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return fail("cannot write");
    // A late write error can surface at close, so its result is checked; release() keeps the
    // destructor from closing the number a second time.
    if (::close(fd.release()) != 0) return fail("cannot write");
    if (::rename(temporary.c_str(), file_.c_str()) != 0) return fail("cannot replace");
    // The rename itself reaches the disk with the directory.
    Descriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is not reported: the new contents are already in place under the final name.
    if (directoryFd.get() >= 0) ::fsync(directoryFd.get());
    return std::monostate{};
}

Result<std::optional<std::string>> OwnerOnlyFile::read(const std::string& name) const {
    using Outcome = Result<std::optional<std::string>>;
    Result<Items> items = load();
    if (!items.ok()) return Outcome::failure(items.error());
    const auto found = items->find(name);
    if (found == items->end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
}

Done OwnerOnlyFile::write(const std::string& name, const std::string& value) const {
    Result<Items> items = load();
    if (!items.ok()) return Done::failure(items.error());
    items.value()[name] = value;
    return save(items.value());
}

Done OwnerOnlyFile::remove(const std::string& name) const {
    Result<Items> items = load();
    if (!items.ok()) return Done::failure(items.error());
    // Nothing was erased, so nothing is saved; removing from a store that has no file does not
    // create one.
    if (items->erase(name) == 0) return std::monostate{};
    return save(items.value());
}

}  // namespace peregra::platform::keychain
