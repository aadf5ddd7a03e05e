#include "platform/web/PageStorage.h"

#include "platform/device.h"
#include "platform/store.h"
#include "platform/web/PagePlatform.h"

#include <emscripten.h>

#include <chrono>
#include <string>

namespace web {
namespace {

Store* persisted = nullptr; // the page's one store, for the measuring probe below

void RequestCopy() { catarena_storage_copy(); }

} // namespace

void PersistStoreWrites(Store& store) {
  persisted = &store;
  store.SetWriteListener(RequestCopy);
  RequestCopy();
}

void TellReadBackProblems(Device& device) {
  char said[256];
  if (catarena_storage_report(said, sizeof said) > 0) device.ShowToast(said);
}

} // namespace web

// What one write costs in the page: the page's console can time a SetInt and the copy it
// asks for (docs/web.md). Answers the write's own time in microseconds, -1 when it did not
// reach the file. Any key: the page checks also set and read coins through these.
extern "C" EMSCRIPTEN_KEEPALIVE int catarena_storage_probe(const char* key, int value) {
  if (!web::persisted || !key) return -1;
  const auto start = std::chrono::steady_clock::now();
  const bool landed = web::persisted->SetInt(key, value);
  const auto spent = std::chrono::steady_clock::now() - start;
  return landed ? static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(spent).count()) : -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int catarena_storage_read(const char* key) {
  return web::persisted && key ? web::persisted->GetInt(key) : 0;
}
