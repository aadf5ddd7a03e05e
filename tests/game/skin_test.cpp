// The skin record: its stored text, the choose and purchase rules, and what a
// damaged stored text turns into.
#include "platform/log.h"
#include "platform/store.h"
#include "shop/ShopController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using SkinObject = ShopController::SkinObject;

// Compared byte for byte, so key order, spacing and the names as spelled here are all part of the
// stored format. An indexDefault of -1 means that no item has been chosen in that slot.
constexpr const char* kDefaultText =
    R"({"listSkinComponent":[{"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1},)"
    R"({"name":"Sraf","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1},)"
    R"({"name":"Nose","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1}]})";

TEST(SkinRecord, DefaultRecordIsStoredAsTheKnownText) {
  auto store = MakeMemoryStore();
  // With no record in the store, one call both writes the default and returns it.
  const SkinObject created = SkinObject::LoadOrCreate(*store);
  EXPECT_EQ(store->GetString("skin_stage"), kDefaultText);
  EXPECT_EQ(created.ToJson(), kDefaultText);
  for (int s = 0; s < 3; ++s) EXPECT_FALSE(created.Shows(s));
}

TEST(SkinRecord, RulesChangeOnlyTheirSlotAndRoundTripExactly) {
  SkinObject skin = SkinObject::Default();
  skin.Purchase(0, 2);
  skin.Purchase(1, 0);
  const std::string text = skin.ToJson();
  EXPECT_NE(text.find(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[2],"isUse":true,"indexDefault":2})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"name":"Sraf","listSkin":[0,1,2],"listBought":[0],"isUse":true,"indexDefault":0})"),
            std::string::npos);
  EXPECT_NE(
      text.find(R"({"name":"Nose","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1})"),
      std::string::npos);

  // Taking off keeps the item; tapping it again puts it back.
  skin.Choose(0, 2);
  // Only isUse flips here. indexDefault stays 2, so the slot still knows its item while nothing is
  // shown.
  EXPECT_FALSE(skin.listSkinComponent[0].isUse);
  EXPECT_EQ(skin.listSkinComponent[0].indexDefault, 2);
  skin.Choose(0, 2);
  EXPECT_TRUE(skin.Shows(0));
  // Buying again does not repeat the item; switching stays worn.
  skin.Purchase(0, 2);
  skin.Purchase(0, 1);
  skin.Choose(0, 2);
  // The order is that of buying, not of index: the repeated 2 adds nothing, then 1 is appended.
  // Purchase(0, 1) had put item 1 on, and choosing 2, which is bought but not the current item,
  // switches to it instead of taking it off.
  EXPECT_EQ(skin.listSkinComponent[0].listBought, (std::vector<int>{2, 1}));
  EXPECT_TRUE(skin.listSkinComponent[0].isUse);
  EXPECT_EQ(skin.listSkinComponent[0].indexDefault, 2);
  // An item that is not bought cannot be worn.
  skin.Choose(2, 1);
  EXPECT_FALSE(skin.Shows(2));
  EXPECT_TRUE(skin.Shows(1));

  // write -> read -> write gives the same text
  const std::string written = skin.ToJson();
  SkinObject read;
  ASSERT_TRUE(SkinObject::Parse(written, read));
  EXPECT_EQ(read.ToJson(), written);
}

TEST(SkinRecord, DamagedStoredTextIsReplacedByTheDefault) {
  const std::string slotOk =
      R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1})";
  // Puts the slot under test first and fills up to three, so the slot count is not what gets these
  // texts refused.
  const auto record = [&](const std::string& first) {
    return R"({"listSkinComponent":[)" + first + "," + slotOk + "," + slotOk + "]}";
  };
  // In the cases built by record, listSkin 0..2 makes an indexDefault of 3 one too high, and -2
  // lies below the -1 for none. A bought item 7 is not in the list, isUse is true while item 1 is
  // unbought, and 99999999999 does not fit a 32-bit int.
  const std::string damaged[] = {
      "",
      "not json",
      std::string(kDefaultText).substr(0, 120), // truncated
      "[]",
      "{}",
      R"({"listSkinComponent":null})",
      R"({"listSkinComponent":[)" + slotOk + "," + slotOk + "]}",                               // two slots
      R"({"listSkinComponent":[)" + slotOk + "," + slotOk + "," + slotOk + "," + slotOk + "]}", // four
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":"no","indexDefault":-1})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":null,"isUse":false,"indexDefault":-1})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[1.5],"isUse":false,"indexDefault":-1})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":3})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-2})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[7],"isUse":false,"indexDefault":-1})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":true,"indexDefault":1})"),
      record(R"({"name":"Hat","listSkin":[],"listBought":[],"isUse":false,"indexDefault":-1})"),
      record(R"({"name":"Hat","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":99999999999})"),
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    auto store = MakeMemoryStore();
    store->SetString("skin_stage", text);
    // Set up after the damaged text is stored, so the lines it holds come from the load.
    LogCapture log;
    SkinObject skin;
    // True even for damaged text, since the key exists: the load repairs both the caller's object
    // and the store. An absent key gives false.
    ASSERT_TRUE(SkinObject::LoadStored(*store, skin));
    EXPECT_EQ(skin.ToJson(), kDefaultText);
    EXPECT_EQ(store->GetString("skin_stage"), kDefaultText);
    EXPECT_FALSE(log.Lines().empty());
  }
}

TEST(SkinRecord, AbsentKeyReadsAsNothingWorn) {
  auto store = MakeMemoryStore();
  SkinObject skin = SkinObject::Default();
  // A purchase makes the object differ from the default, so the comparison below would notice a
  // load that reset it. Unlike LoadOrCreate, LoadStored leaves the store without the key.
  skin.Purchase(2, 1);
  const std::string before = skin.ToJson();
  EXPECT_FALSE(SkinObject::LoadStored(*store, skin));
  EXPECT_EQ(skin.ToJson(), before);
  EXPECT_FALSE(store->HasKey("skin_stage"));
}

} // namespace
