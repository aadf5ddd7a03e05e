/*
 * Keeps a pool of names and draws random ones from it, remembering what it gave out. The
 * constructor fills NameArray, OnCreate copies that into Names, and GenarateName draws from Names
 * while recording each fresh draw in listNameUsed. ClearName empties that record, so the whole
 * pool is free again. Drawing before OnCreate has run finds Names empty, unless something else
 * filled it, and yields an empty string.
 */
#include "hud/ListName.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"

#include <algorithm>
#include <array>

namespace {
// Everyday English first names, one word each, no repeats.
constexpr std::array kNamePool{
    "Sheilah", "Shonda",   "Kandy",    "Jacqueline", "Cruz",     "Lahoma",   "Magdalen", "Davida",
    "Herb",    "Tabatha",  "Abigail",  "Adrian",     "Agnes",    "Alan",     "Albert",   "Alice",
    "Alison",  "Amber",    "Amelia",   "Amos",       "Andrea",   "Angela",   "Anita",    "Annabel",
    "Archie",  "Arlene",   "Arthur",   "Audrey",     "Barbara",  "Barney",   "Beatrice", "Benjamin",
    "Bernard", "Bertha",   "Bethany",  "Beverly",    "Blake",    "Bonnie",   "Boyd",     "Brenda",
    "Bridget", "Bruce",    "Bryant",   "Byron",      "Callum",   "Calvin",   "Camille",  "Carla",
    "Carmen",  "Caroline", "Carter",   "Cecil",      "Cedric",   "Celeste",  "Chester",  "Chloe",
    "Clara",   "Clement",  "Clifford", "Colin",      "Connie",   "Cora",     "Cyril",    "Daisy",
    "Dale",    "Daphne",   "Darren",   "Dean",       "Delia",    "Dennis",   "Derek",    "Dexter",
    "Dolores", "Dominic",  "Donna",    "Doris",      "Dorothy",  "Douglas",  "Duncan",   "Edgar",
    "Edith",   "Edmund",   "Eileen",   "Elaine",     "Eleanor",  "Elliot",   "Eloise",   "Elsie",
    "Emmett",  "Enid",     "Ernest",   "Estelle",    "Ethan",    "Eugene",   "Evelyn",   "Felix",
    "Fern",    "Fiona",    "Floyd",    "Frances",    "Franklin", "Freda",    "Gabriel",  "Garrett",
    "Gemma",   "Georgia",  "Gerald",   "Gilbert",    "Gladys",   "Glenn",    "Gordon",   "Grace",
    "Gwen",    "Hannah",   "Harold",   "Harriet",    "Hazel",    "Hector",   "Helen",    "Henry",
    "Hilda",   "Homer",    "Hugh",     "Ida",        "Imogen",   "Irene",    "Isaac",    "Ivan",
    "Ivy",     "Jasper",   "Jean",     "Jerome",     "Jessie",   "Joan",     "Joel",     "Josephine",
    "Joyce",   "Julian",   "June",     "Justin",     "Karen",    "Keith",    "Kelsey",   "Kenneth",
    "Lacey",   "Lance",    "Laura",    "Leah",       "Leonard",  "Leslie",   "Lillian",  "Lloyd",
    "Lorna",   "Louise",   "Lucas",    "Lucille",    "Luther",   "Mabel",    "Madeline", "Malcolm",
    "Marcus",  "Margot",   "Marian",   "Martha",     "Maude",    "Maxine",   "Melvin",   "Mildred",
    "Miles",   "Miriam",   "Molly",    "Morgan",     "Murray",   "Myrtle",   "Nadine",   "Nathan",
    "Nell",    "Nigel",    "Noel",     "Nora",       "Norman",   "Olive",    "Oliver",   "Opal",
    "Oscar",   "Owen",     "Pamela",   "Patrick",    "Pearl",    "Percy",    "Phoebe",   "Quentin",
    "Rachel",  "Ralph",    "Ramona",   "Reggie",     "Rhoda",    "Roland",   "Rosalind", "Rowan",
    "Ruby",    "Rupert",   "Ruth",     "Sabrina",    "Selma",    "Seymour",  "Shirley",  "Sidney",
    "Simon",   "Stella",   "Stuart",   "Sylvia",     "Tessa",    "Theodore", "Thelma",   "Tobias",
    "Trevor",  "Ursula",   "Vera",     "Vernon",     "Victor",   "Vivian",   "Wallace",  "Walter",
    "Wanda",   "Warren",   "Wendell",  "Wilbur",     "Winifred", "Xavier",   "Yvonne",   "Zachary",
    "Zelda",   "Natalie",  "Violet",   "Tabitha",    "Samuel",   "Claire",   "Neal",
};
} // namespace

ListName::ListName() : NameArray(kNamePool.begin(), kNamePool.end()) {}

// Appends rather than replaces, so names already in Names stay in front; running it twice would
// put each name in the pool twice.
void ListName::OnCreate() { Names.insert(Names.end(), NameArray.begin(), NameArray.end()); }

std::string ListName::GenarateName() {
  const int count = static_cast<int>(Names.size());
  // Checked first, because an empty pool would leave no valid index for the draws below.
  if (count == 0) {
    spdlog::warn("ListName: the name pool is empty");
    return {};
  }
  Random& random = engine().random();
  // Rejection sampling would never end once every name is taken: hand out a
  // repeat instead of hanging the match start.
  if (listNameUsed.size() >= Names.size()) {
    spdlog::warn("ListName: all {} names are taken, repeating one", count);
    // The repeat is not added to listNameUsed, so the record stops growing at the pool's size and
    // later calls land here too, until ClearName.
    return Names[static_cast<size_t>(random.Range(0, count))];
  }
  // Ends because fewer names are used than the pool holds, which leaves one free as long as Names
  // has no duplicates: with {A, A} and A used, the sizes 1 and 2 differ but no draw could succeed.
  // Tries grow as the pool runs out: with 9 of 10 names used, ten are needed on average.
  for (;;) {
    // The index relies on Range leaving out its upper bound: a count of 3 must give 0, 1 or 2.
    const std::string& name = Names[static_cast<size_t>(random.Range(0, count))];
    if (std::find(listNameUsed.begin(), listNameUsed.end(), name) != listNameUsed.end()) continue;
    listNameUsed.push_back(name);
    return name;
  }
}

void ListName::ClearName() { listNameUsed.clear(); }
