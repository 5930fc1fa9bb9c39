#pragma once
// The store's own file layer over the engine's: the same files, read and written the same way,
// except that what a connection writes to its write-ahead log is gathered in memory and reaches the
// file in large writes. The engine writes a log frame as two small writes (its header, then its
// page), so a message of some 30 pages cost some 60 system calls; gathered, a commit costs a few.
//
// Nothing of the log's meaning changes: the gathered bytes reach the file, in the order they were
// written, before the log is flushed to disk (xSync), read, measured, truncated, locked or closed,
// and an error of that late write is the error of that call. A commit is visible to other
// connections only after its flush, so only connections with synchronous=FULL may use this layer
// (the store sets it on each of its connections); the other files pass straight through.
//
// Each large write of the log is handed to the disk at once (sync_file_range, on a descriptor of
// the log of the layer's own), so the disk writes a commit's first frames while the engine still
// makes its last ones; the flush at the commit then waits for the rest. That only starts the
// writing earlier: what a commit promises is still the flush's.
namespace MailStore {

// The layer's name, for a "vfs=" URI parameter; registered with the engine on first use.
const char* GatheredLogWrites();

}  // namespace MailStore
