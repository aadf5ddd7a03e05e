#pragma once
// The data folder of a page lives in memory (IDBFS over MEMFS, mounted and read back from
// IndexedDB by the page before the game starts: page_storage.js). Each time the store's
// writes land in the file, the page is asked to copy the folder to IndexedDB; the page
// coalesces those copies (one in flight, at most one more queued), so a write acknowledged to
// the game survives a closed tab once its copy is done.
class Device;
class Store;

namespace web {

// Asks for a copy after every write that lands in `store`, and once now (a damaged file the
// store moved aside and replaced goes out at once). `store` must outlive the page.
void PersistStoreWrites(Store& store);

// Tells the player, in a toast, what reading the saved game back found wrong (a damaged
// record moved aside, or a saved game that could not be read and is left alone); the log has
// said it already. Nothing when all was well.
void TellReadBackProblems(Device& device);

} // namespace web
