// The stored skin record: any text under "skin_stage" is read without harm, a
// record that reads writes back to the same text, and the shop's operations keep a
// record valid whatever their arguments.
#include "FuzzSupport.h"
#include "platform/store.h"
#include "shop/ShopController.h"

#include <fuzzer/FuzzedDataProvider.h>

using SkinObject = ShopController::SkinObject;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Most of the input is the stored text; the rest picks operations.
  const std::string text = in.ConsumeRandomLengthString(size);

  SkinObject parsed;
  if (SkinObject::Parse(text, parsed)) {
    const std::string written = parsed.ToJson();
    SkinObject again;
    if (!SkinObject::Parse(written, again)) fuzzing::Fail("a record that read does not read back");
    if (again.ToJson() != written) fuzzing::Fail("a record changed on its way through the text");
  }

  auto store = MakeMemoryStore();
  store->SetString(ShopController::kKeySkin, text);
  SkinObject record;
  if (!SkinObject::LoadStored(*store, record)) fuzzing::Fail("a stored record was not loaded");
  SkinObject check;
  if (!SkinObject::Parse(store->GetString(ShopController::kKeySkin), check))
    fuzzing::Fail("after loading, the store holds a record that does not read");

  while (in.remaining_bytes() > 0) {
    const int slot = in.ConsumeIntegralInRange(-2, ShopController::kSlotCount + 1);
    const int item = in.ConsumeIntegralInRange(-2, 6);
    if (in.ConsumeBool())
      record.Choose(slot, item);
    else
      record.Purchase(slot, item);
    (void)record.Shows(slot);
  }
  record.Save(*store);
  if (!SkinObject::Parse(store->GetString(ShopController::kKeySkin), check))
    fuzzing::Fail("the shop's operations left a record that does not read");
  return 0;
}
