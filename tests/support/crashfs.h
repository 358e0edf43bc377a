// A file system in memory that keeps apart what reads see and what a power cut leaves, so that
// a test can stop a program at any call and look at every state the disk can be found in.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dosfile.h"

namespace kittest {

// Files are inodes with a live content (what reads see: the system's page cache) and a durable
// content (what is on the disk). Every write and truncate, and the emptying of an existing file
// by create, changes the live content at once and waits as a pending operation of its inode
// until sync makes them all durable. Names likewise: create of a new name, remove and rename
// change the live names at once and wait as pending name operations of their directory (the
// path up to the last '/' or '\', "." without one) until syncdir makes all the names of that
// directory durable; a rename between two directories waits in both. An inode whose name never
// became durable is lost at a power cut; a name removed but not durably so comes back.
//
// A sync that fails answers -1 and drops the pending operations of its inode without making
// them durable, as the kernel does: reads still give the live bytes, a later sync makes durable
// only what was written after the failure. A syncdir that fails changes nothing.
//
// Paths are exact names, as memfiles takes them: found is the identity, and no case-blind
// match is made. Installed for the life of the object.
class crashfs final : public platform::FileSystem {
public:
    crashfs();
    ~crashfs() override;

    // What a power cut keeps of the operations still pending; what is kept then counts as
    // durable, and the live state is what the disk holds.
    //   drop: none of them. The state is the durable one: the data of each file as of its
    //     last successful sync, the names of each directory as of its last syncdir.
    //   keep: all of them, in order. The state is the live one, less the data a failed sync
    //     dropped.
    //   torn: at random from the seed. Every pending write is cut into pieces at the file's
    //     4096-byte block boundaries; each piece, each pending truncate and each pending name
    //     operation is kept or dropped. The kept pieces and truncates of a file are applied in
    //     a random order (an older write may land over a newer one, a truncate before a write
    //     that came first); the kept name operations in their order, a rename whose source no
    //     longer exists skipped. So any mix of old and new 4 KB blocks of a file, of any size
    //     its truncates and writes give, with any subset of the pending names.
    enum class policy { drop, keep, torn };

    // Calls that change something or sync (write, writeat, truncate, create, createexact,
    // remove, removeexact, renameexact, sync, syncdir) are numbered from 0 on.
    int calls() const { return calls_; }
    // The program is stopped at call stopat (-1: never): that call and every later call of any
    // kind fail with -1 (lastfault io; exists answers false, kind none) and change nothing, as
    // if the process had been killed there. The stopped call is not counted, so calls() is
    // stopat then.
    int stopat = -1;
    bool stopped() const { return stopped_; }
    // The killed program is gone: its handles and locks are dropped, stopat and stopped() are
    // cleared, calls work again and counting goes on. The live state stays, pending operations
    // stay pending.
    void restart();
    // The machine loses power: as restart, and the live and the durable state become the
    // durable state plus what the policy keeps of the pending operations; nothing is pending
    // then.
    void powercut(policy p, unsigned seed = 0);

    // Failures on demand. A count of k lets k calls of its kind succeed, fails the next one and
    // goes back to -1 (none).
    int failsyncat = -1;             // sync and syncdir calls; lastfault io
    std::set<std::string> failsync;  // every sync of these files, every syncdir given them
    int failreadat = -1;             // read and readat calls; lastfault io
    std::set<std::string> failread;  // every read of these files; lastfault io
    int writesleft = -1;  // writes that succeed before every later one fails (nospace); -1: all
    std::set<std::string> failwrite;  // every write to these files fails; lastfault io
    // Names that are not regular files (links, directories, others), which no file may have.
    std::map<std::string, platform::filekind> kinds;

    // The live state by name, what a power cut with drop would leave, and a state to start
    // from (live and durable, nothing pending, no handle open).
    std::map<std::string, std::vector<uint8_t>> files() const;
    std::map<std::string, std::vector<uint8_t>> durablefiles() const;
    void load(const std::map<std::string, std::vector<uint8_t>>& files);
    // The live content of a file ("" when there is none).
    std::string bytes(const std::string& name) const;

    int open(const std::string& dospath, platform::openmode mode) override;
    int create(const std::string& dospath) override;
    int32_t seek(int fd, int32_t pos, platform::whence from) override;
    int32_t read(int fd, void* buf, int32_t n) override;
    int32_t write(int fd, const void* buf, int32_t n) override;
    int32_t readat(int fd, int64_t pos, void* buf, int32_t n) override;
    int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) override;
    int close(int fd) override;
    int64_t size(int fd) override;
    int truncate(int fd, int64_t size) override;  // growing counts as a write
    int sync(int fd) override;
    int syncdir(const std::string& dospath) override;
    // Locks conflict between handles at once: waitms is not waited. An exclusive lock needs a
    // handle open for writing.
    int lock(int fd, int64_t offset, platform::lockmode mode, int waitms) override;
    bool exists(const std::string& dospath) override;
    int remove(const std::string& dospath) override;
    std::string found(const std::string& dospath) override { return dospath; }
    platform::filekind kind(const std::string& path) override;
    int openexact(const std::string& path, platform::openmode mode) override;
    int createexact(const std::string& path) override;
    int removeexact(const std::string& path) override;
    int renameexact(const std::string& from, const std::string& to) override;
    int reopen(int fd, platform::openmode mode) override;
    platform::fault lastfault() override { return fault_; }

private:
    // A write of bytes at pos, or a truncate to pos.
    struct dataop {
        bool truncate;
        int64_t pos;
        std::vector<uint8_t> bytes;
    };
    struct inode {
        std::vector<uint8_t> live, durable;
        std::vector<dataop> pending;
    };
    // name -> ino, name removed, or from renamed to name; pending in the directories of dirs.
    struct nameop {
        enum { link, unlink, rename } what;
        std::string name, from;
        int ino;
        std::set<std::string> dirs;
    };
    struct handle {
        int ino;
        int32_t pos;
        bool writable;
    };

    std::map<int, inode> inodes_;
    std::map<std::string, int> names_, durablenames_;
    std::vector<nameop> pendingnames_;
    std::map<int, handle> handles_;
    // Locks by inode and byte: the handles holding them and how.
    std::map<std::pair<int, int64_t>, std::map<int, platform::lockmode>> locks_;
    int nextfd_ = 3, nextino_ = 1, calls_ = 0;
    bool stopped_ = false;
    platform::fault fault_ = platform::fault::none;

    int fail(platform::fault f)
    {
        fault_ = f;
        return -1;
    }
    bool counted();  // numbers a changing call: false when the program is (now) stopped
    bool alive();    // any other call: false when the program is stopped
    handle* find(int fd);
    std::string nameof(int ino) const;
    int refuse(const std::string& path);  // fails for a name in kinds, by its kind
    int makefile(const std::string& path);
    int unlinkname(const std::string& path);
    void change(int ino, dataop op);
    void addnameop(nameop op);
    void drophandles();
};

}  // namespace kittest
