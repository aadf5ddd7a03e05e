// The settings store on SQLite against the in-memory one: any keys and values (NULs,
// bytes that are not UTF-8, huge ints, additions that saturate) in any order of operations
// read back alike, and alike again after the file is closed and opened.
#include "FuzzSupport.h"
#include "platform/store.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <set>
#include <string>

namespace {
enum Op { kSetInt, kSetString, kGetInt, kGetString, kHasKey, kDeleteKey, kReopen, kAddInt, kOpCount };

void Same(Store& sqlite, Store& model, const std::string& key) {
  if (sqlite.HasKey(key) != model.HasKey(key)) fuzzing::Fail("HasKey differs");
  if (sqlite.GetInt(key) != model.GetInt(key)) fuzzing::Fail("GetInt differs");
  if (sqlite.GetString(key) != model.GetString(key)) fuzzing::Fail("GetString differs");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto file = fuzzing::FreshFolder("store_ops") / "settings.db";
  auto sqlite = OpenSqliteStore(file);
  auto model = MakeMemoryStore();
  std::set<std::string> keys;
  int ops = 0;
  while (in.remaining_bytes() > 0 && ++ops <= 64) {
    const int op = in.ConsumeIntegralInRange<int>(0, kOpCount - 1);
    // Few distinct keys, so operations meet on the same ones.
    std::string key = in.ConsumeBool()
                          ? std::string(1, static_cast<char>('a' + in.ConsumeIntegralInRange(0, 3)))
                          : in.ConsumeRandomLengthString(48);
    keys.insert(key);
    switch (op) {
    case kSetInt: {
      const int value = in.ConsumeIntegral<int>();
      sqlite->SetInt(key, value);
      model->SetInt(key, value);
      break;
    }
    case kSetString: {
      const std::string value = in.ConsumeRandomLengthString(256);
      sqlite->SetString(key, value);
      model->SetString(key, value);
      break;
    }
    case kAddInt: {
      // Large deltas too, so sums meet both ends of the range.
      const int delta = in.ConsumeIntegral<int>();
      sqlite->AddInt(key, delta);
      model->AddInt(key, delta);
      break;
    }
    case kDeleteKey:
      sqlite->DeleteKey(key);
      model->DeleteKey(key);
      break;
    case kReopen:
      sqlite.reset();
      sqlite = OpenSqliteStore(file);
      break;
    default:
      Same(*sqlite, *model, key);
    }
  }
  sqlite.reset();
  sqlite = OpenSqliteStore(file);
  for (const std::string& key : keys) Same(*sqlite, *model, key);
  return 0;
}
