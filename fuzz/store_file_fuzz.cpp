// Whatever bytes sit where the settings file should be (and beside it as its
// write-ahead log), the store opens and works, and what is set is there after the
// next start.
#include "FuzzSupport.h"
#include "platform/store.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dir = fuzzing::FreshFolder("store_file");
  const auto file = dir / "settings.db";
  // The last byte decides how much of the rest is the log beside the file.
  if (size > 0 && (data[size - 1] & 1)) {
    const size_t split = (size - 1) * (data[size - 1] >> 1) / 127;
    fuzzing::WriteFile(file, data, split);
    auto wal = file;
    wal += "-wal";
    fuzzing::WriteFile(wal, data + split, size - 1 - split);
  } else {
    fuzzing::WriteFile(file, data, size);
  }
  {
    auto store = OpenSqliteStore(file);
    (void)store->GetInt("key_coin");
    (void)store->GetString("skin_stage");
    store->SetInt("key_coin", 1234);
    store->SetString("skin_stage", "probe");
    if (store->GetInt("key_coin") != 1234 || store->GetString("skin_stage") != "probe")
      fuzzing::Fail("the opened store does not keep a write");
  }
  auto again = OpenSqliteStore(file);
  if (again->GetInt("key_coin") != 1234 || again->GetString("skin_stage") != "probe")
    fuzzing::Fail("a write was gone after reopening");
  return 0;
}
