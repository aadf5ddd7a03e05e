#pragma once
// The data folder of a page lives in memory (IDBFS over MEMFS, mounted and read back from
// IndexedDB by index.html before the game starts). Each time the store's writes land in the
// file, the page is asked to copy the folder to IndexedDB; index.html coalesces those copies
// (one in flight, at most one more queued), so a write acknowledged to the game survives a
// closed tab once its copy is done.
class Store;

namespace web {

// Asks for a copy after every write that lands in `store`, and once now (a damaged file the
// store moved aside and replaced goes out at once). `store` must outlive the page.
void PersistStoreWrites(Store& store);

} // namespace web
