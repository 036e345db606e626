// Hive files: a key with everything below it in a file of this layer's own form.
#pragma once
#include <string>

#include "RegistryStore.h"

namespace plat::reg {

// Writes the key's tree to the host file, which must not exist yet. Returns a
// Win32 code; throws RegError for a store failure.
// With replace, an existing file is replaced whole (written beside it, then moved).
LONG SaveHive(RegistryStore& store, KeyId key, const std::string& hostPath, bool replace = false);
// Replaces everything below the key, and its values, by the file's tree. A file
// that is not a whole hive changes nothing.
LONG RestoreHive(RegistryStore& store, KeyId key, const std::string& hostPath);

}  // namespace plat::reg
