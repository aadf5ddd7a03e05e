#pragma once
// A SQLite VFS over the default one that fails chosen file operations, the way SQLite tests
// itself: while alive it is the default VFS, so every connection the code under test opens
// goes through it. It counts reads, writes, syncs and locks (file locks and WAL shared-memory
// locks) of every file, and fails the Nth of one kind with the code it is given: once, or from
// then on (a disk that stays full). It can also open database files read-only.
#include <sqlite3.h>

#include <array>
#include <cstddef>

class FaultVfs {
public:
  enum class Op { Read, Write, Sync, Lock };
  static constexpr int kOps = 4;

  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // The `nth` operation of kind `op` from now on (1 = the next) fails with `code`; with
  // `persistent`, every later one of that kind fails too. Counting starts again at zero.
  void Arm(Op op, int nth, int code, bool persistent);
  void Disarm();
  // Main database files opened from now on refuse writes, as a file without write permission.
  void SetReadOnlyDatabases(bool readOnly) { readOnly_ = readOnly; }

  // False: syncs are counted (and failed) but do not reach the disk, which keeps a loop of
  // many runs fast. The kill tests need the real thing.
  void SetRealSyncs(bool real) { realSyncs_ = real; }
  bool realSyncs() const { return realSyncs_; }

  // Operations of kind `op` since the last Arm or ResetCounts.
  int count(Op op) const { return counts_[static_cast<std::size_t>(op)]; }
  void ResetCounts() { counts_ = {}; }
  int failures() const { return failures_; } // faults injected since the last Arm

  // The result for one operation of kind `op`: SQLITE_OK to let it through.
  int Check(Op op);
  bool readOnly() const { return readOnly_; }
  sqlite3_vfs* real() const { return real_; }

private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  std::array<int, kOps> counts_{};
  bool armed_ = false;
  Op op_ = Op::Read;
  int nth_ = 0;
  int code_ = SQLITE_OK;
  bool persistent_ = false;
  bool readOnly_ = false;
  bool realSyncs_ = false;
  int failures_ = 0;
};

const char* OpName(FaultVfs::Op op);
