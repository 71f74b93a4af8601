// The FBX conversion with its outcome, for callers that must tell an
// unreadable file from a file without meshes (the pack builder).
#pragma once

#include "Engine/assets/model/ModelData.h"

#include <cstdint>
#include <string>

namespace zel::detail {

// False, after the error line, when the bytes are not a readable FBX file;
// `out` is then left as it was.
bool ImportFbx(const void* data, uint64_t size, bool deduplicate, const std::string& name, ModelData& out);

} // namespace zel::detail
