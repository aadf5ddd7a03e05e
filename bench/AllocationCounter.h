#pragma once
// Counts heap allocations by replacing malloc and its family (and operator new) in
// the benchmark executable, forwarding to glibc. This sees the shared libraries'
// calls too (Bullet, Recast), which a link-time wrap would not. Include it in exactly
// one file of a benchmark program.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace alloc_count {
inline std::atomic<long> process{0};
inline thread_local long thread = 0;
inline void Count() {
  process.fetch_add(1, std::memory_order_relaxed);
  ++thread;
}
} // namespace alloc_count

// Allocations so far, by every thread / by the calling thread.
inline long ProcessAllocations() { return alloc_count::process.load(std::memory_order_relaxed); }
inline long ThreadAllocations() { return alloc_count::thread; }

extern "C" {
void* malloc(size_t n) {
  alloc_count::Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
  alloc_count::Count();
  return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
  alloc_count::Count();
  return __libc_realloc(p, n);
}
void* aligned_alloc(size_t a, size_t n) {
  alloc_count::Count();
  return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
  alloc_count::Count();
  *out = __libc_memalign(a, n);
  return *out ? 0 : ENOMEM;
}
void free(void* p) { __libc_free(p); }
}

void* operator new(size_t n) {
  alloc_count::Count();
  if (void* p = __libc_malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  alloc_count::Count();
  return __libc_malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
