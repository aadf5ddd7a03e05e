#pragma once
// The library half of C++20 coroutines. libc++ 14 (Debian's emscripten) ships it only as
// <experimental/coroutine>, with the same names; `coro::` reads the same on both.
#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif
