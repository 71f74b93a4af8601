// Decoding of a model entry, shared by the synchronous and the asynchronous
// model loaders: the stream is positioned anywhere, the entry's data starts at
// dataOffset and holds size bytes.
#pragma once

#include "Engine/assets/model/ModelData.h"

#include <cstdint>
#include <istream>
#include <string>

namespace zel::Resources::detail {

ModelData DecodeModelEntry(std::istream& stream, uint64_t dataOffset, uint32_t size, const std::string& name);

} // namespace zel::Resources::detail
