/*
 * Stands between SQLite and its default VFS and can make a chosen file operation fail. Open builds
 * a FaultFile around the real file and installs kMethods, after which SQLite's file calls arrive
 * at the wrappers here. Reads, writes, syncs, locks and growth of the WAL index first ask the
 * owner's Check, and a nonzero code goes back to SQLite without the real file being touched. Other
 * calls mostly pass straight through. The counters and the armed fault live in the FaultVfs and
 * are shared by all files opened through it, so the Nth operation is counted across database,
 * journal and WAL together.
 */
#include "support/FaultVfs.h"

#include <cstddef>
#include <cstring>

namespace {

// Our file in front of the real one, which lives in the same allocation right after it.
struct FaultFile {
  // Must stay the first member: SQLite only knows the sqlite3_file pointer, and Of casts that same
  // address back to a FaultFile.
  sqlite3_file base;
  FaultVfs* owner;
  // Points just behind this struct into memory SQLite allocated, so it is never freed here.
  sqlite3_file* real;
};

FaultFile* Of(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
const sqlite3_io_methods* Real(sqlite3_file* file) { return Of(file)->real->pMethods; }

int Close(sqlite3_file* file) {
  sqlite3_file* real = Of(file)->real;
  // The real file has no methods when its open failed, and then there is nothing to close.
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Read)) return rc;
  return Real(file)->xRead(Of(file)->real, buffer, amount, offset);
}
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Write)) return rc;
  return Real(file)->xWrite(Of(file)->real, buffer, amount, offset);
}
// Not counted and never failed, so a truncation does not shift the numbering of writes.
int Truncate(sqlite3_file* file, sqlite3_int64 size) { return Real(file)->xTruncate(Of(file)->real, size); }
int Sync(sqlite3_file* file, int flags) {
  // Checked before the shortcut below, so syncs are counted and can fail even when they do not
  // reach the disk.
  if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Sync)) return rc;
  // What a sync does to the order of writes is SQLite's business; the disk's flush only
  // costs time here, where nothing loses power.
  if (!Of(file)->owner->realSyncs()) return SQLITE_OK;
  return Real(file)->xSync(Of(file)->real, flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Real(file)->xFileSize(Of(file)->real, size); }
int Lock(sqlite3_file* file, int level) {
  if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Lock)) return rc;
  return Real(file)->xLock(Of(file)->real, level);
}
// Passes through uncounted: only taking a lock can be made to fail.
int Unlock(sqlite3_file* file, int level) { return Real(file)->xUnlock(Of(file)->real, level); }
int CheckReservedLock(sqlite3_file* file, int* out) {
  return Real(file)->xCheckReservedLock(Of(file)->real, out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return Real(file)->xFileControl(Of(file)->real, op, arg);
}
int SectorSize(sqlite3_file* file) { return Real(file)->xSectorSize(Of(file)->real); }
int DeviceCharacteristics(sqlite3_file* file) { return Real(file)->xDeviceCharacteristics(Of(file)->real); }
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
  // Growing the WAL index takes disk space, like a write (a full disk fails it).
  // SQLITE_READONLY here would mean "mapped, but read-only": any other failure is a size error.
  if (extend)
    if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Write)) {
      *out = nullptr;
      // A full disk keeps its own code. Any other one is replaced, so a fault armed with
      // SQLITE_IOERR_WRITE arrives here as SQLITE_IOERR_SHMSIZE.
      return rc == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_SHMSIZE;
    }
  return Real(file)->xShmMap(Of(file)->real, page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  // Taking a WAL lock can fail; letting one go cannot.
  if (flags & SQLITE_SHM_LOCK)
    if (const int rc = Of(file)->owner->Check(FaultVfs::Op::Lock)) return rc;
  return Real(file)->xShmLock(Of(file)->real, offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) { Real(file)->xShmBarrier(Of(file)->real); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) { return Real(file)->xShmUnmap(Of(file)->real, deleteFlag); }
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  // No memory-mapped reads: every read goes through Read and can be failed.
  (void)file;
  (void)offset;
  (void)amount;
  *out = nullptr;
  // Success with a null page tells SQLite to fall back to an ordinary read.
  return SQLITE_OK;
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  (void)file;
  (void)offset;
  (void)page;
  // Fetch hands out no pages, so there is nothing to release.
  return SQLITE_OK;
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 is the one that
// includes Fetch and Unfetch.
const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

// The constructor stores the FaultVfs in pAppData, the only way back from SQLite's C callbacks to
// the object.
FaultVfs* Owner(sqlite3_vfs* vfs) { return static_cast<FaultVfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  FaultVfs* owner = Owner(vfs);
  FaultFile* ours = Of(file);
  // Cleared first, since SQLite calls xClose after an open only if pMethods is set.
  ours->base.pMethods = nullptr;
  ours->owner = owner;
  ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
  // Only main database files are affected; journals and WAL files keep their flags. Dropping
  // CREATE along with READWRITE matters because SQLite does not allow CREATE on a read-only open.
  if (owner->readOnly() && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
    // As the unix VFS does for a file it may not write: open it read-only and say so. A file
    // that does not exist yet cannot be made.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  int realFlags = 0;
  const int rc = owner->real()->xOpen(owner->real(), name, ours->real, flags, &realFlags);
  // Reports the flags the file was really opened with, which is how SQLite learns that a
  // read-write request became read-only.
  if (outFlags) *outFlags = realFlags;
  // Depends on the real file's methods, not on rc: if the real VFS set them despite an error, the
  // file still needs its xClose, and that call has to come through Close.
  if (ours->real->pMethods) ours->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  // The real VFS is passed as the first argument, not ours, because its functions expect their own
  // structure and pAppData. The forwarding functions below do the same.
  return Owner(vfs)->real()->xDelete(Owner(vfs)->real(), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return Owner(vfs)->real()->xAccess(Owner(vfs)->real(), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return Owner(vfs)->real()->xFullPathname(Owner(vfs)->real(), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return Owner(vfs)->real()->xDlOpen(Owner(vfs)->real(), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
  Owner(vfs)->real()->xDlError(Owner(vfs)->real(), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* name))(void) {
  return Owner(vfs)->real()->xDlSym(Owner(vfs)->real(), handle, name);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { Owner(vfs)->real()->xDlClose(Owner(vfs)->real(), handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return Owner(vfs)->real()->xRandomness(Owner(vfs)->real(), size, out);
}
int Sleep(sqlite3_vfs* vfs, int micros) { return Owner(vfs)->real()->xSleep(Owner(vfs)->real(), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return Owner(vfs)->real()->xCurrentTime(Owner(vfs)->real(), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return Owner(vfs)->real()->xGetLastError(Owner(vfs)->real(), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return Owner(vfs)->real()->xCurrentTimeInt64(Owner(vfs)->real(), out);
}

} // namespace

FaultVfs::FaultVfs() {
  // Looked up before registering, while the default is still the real one. Afterwards the lookup
  // would return this object and every call would forward to itself.
  real_ = sqlite3_vfs_find(nullptr);
  // Version 2 adds xCurrentTimeInt64 and ends before the system call hooks of version 3, which are
  // left null.
  vfs_.iVersion = 2;
  // SQLite allocates this many bytes per file: ours first, then room for the real VFS's own file
  // structure, where Open places it.
  vfs_.szOsFile = static_cast<int>(sizeof(FaultFile)) + real_->szOsFile;
  vfs_.mxPathname = real_->mxPathname;
  vfs_.zName = "catarena-fault";
  vfs_.pAppData = this;
  vfs_.xOpen = Open;
  vfs_.xDelete = Delete;
  vfs_.xAccess = Access;
  vfs_.xFullPathname = FullPathname;
  vfs_.xDlOpen = DlOpen;
  vfs_.xDlError = DlError;
  vfs_.xDlSym = DlSym;
  vfs_.xDlClose = DlClose;
  vfs_.xRandomness = Randomness;
  vfs_.xSleep = Sleep;
  vfs_.xCurrentTime = CurrentTime;
  vfs_.xGetLastError = GetLastError;
  vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
  // SQLite keeps the pointer, not a copy, so the object must stay at its address while registered.
  // The 1 makes it the default VFS.
  sqlite3_vfs_register(&vfs_, 1);
}

// Connections opened through this VFS must be closed by now, as their files still point to this
// object.
FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(real_, 1); // the default again
}

void FaultVfs::Arm(Op op, int nth, int code, bool persistent) {
  // Numbering restarts here, so nth counts from this call and not from when the database was
  // opened.
  counts_ = {};
  armed_ = true;
  op_ = op;
  nth_ = nth;
  code_ = code;
  persistent_ = persistent;
  failures_ = 0;
}

// Counting goes on and failures() keeps its value, so a test can disarm first and then ask whether
// the fault was hit.
void FaultVfs::Disarm() { armed_ = false; }

int FaultVfs::Check(Op op) {
  const int n = ++counts_[static_cast<std::size_t>(op)];
  // With nth = 3, calls 1 and 2 pass and call 3 fails; call 4 and later pass again unless the
  // fault is persistent. Operations of another kind are counted but always pass.
  if (!armed_ || op != op_ || n < nth_ || (n > nth_ && !persistent_)) return SQLITE_OK;
  ++failures_;
  return code_;
}

const char* OpName(FaultVfs::Op op) {
  switch (op) {
  case FaultVfs::Op::Read:
    return "read";
  case FaultVfs::Op::Write:
    return "write";
  case FaultVfs::Op::Sync:
    return "sync";
  case FaultVfs::Op::Lock:
    return "lock";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // about a new kind left out.
  return "?";
}
