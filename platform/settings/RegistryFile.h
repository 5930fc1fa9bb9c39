#pragma once
// The one per-user settings file, shared by every process of the suite. Readers get a snapshot
// that is re-read whenever the file was replaced; every change takes the lock file, re-reads the
// file, applies the change and replaces the file atomically, so concurrent writers lose nothing.
#include "RegistryTree.h"

#include <functional>
#include <memory>

namespace RegistryFile {

// `$NUVIX_REGISTRY`, else `$XDG_CONFIG_HOME/nuvix/registry.json` (`~/.config` by default).
QString path();

// The current content; cheap when the file did not change since the last read.
std::shared_ptr<const RegTree> snapshot();

// Applies `change` under the lock to a fresh read of the file and writes the result, unless
// `change` returns false (nothing to write). Raises RegistryError when the file cannot be
// locked or written.
void modify(const std::function<bool(RegTree&)>& change);

// Many changes written as one: while a batch lives, this thread's changes go to one copy of the
// file read under the lock (held until the batch ends) and its reads see them; commit() replaces
// the file once. A batch ended without commit() leaves the file as it was.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Writes the changes (when there are any); raises RegistryError when the file cannot be written.
    void commit();

    struct State;  // the lock, the copy and whether it changed

private:
    std::unique_ptr<State> m_state;
};

}  // namespace RegistryFile
