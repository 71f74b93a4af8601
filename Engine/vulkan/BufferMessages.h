// Fixed texts of the GPU memory pools, the buffer facade, images and the
// upload staging (kept apart from the bring-up texts in Messages.h).
#pragma once

namespace zel::messages {
// Buffer facade (Buffer.cpp)
inline constexpr const char* createBufferContext = "Graphics::CreateBuffer()";
inline constexpr const char* bufferDataContext = "Graphics::BufferData()";
inline constexpr const char* freeBufferContext = "Graphics::FreeBuffer()";
inline constexpr const char* bufferNullptr = "Buffer cannot be nullptr!";
inline constexpr const char* bufferSizeZero = "Cannot create a buffer with size 0!";
inline constexpr const char* bufferAlreadyCreated = "Cannot create a buffer that has already been created!";
inline constexpr const char* bufferNeverCreated = "Attempted to write to buffer that was never created!";
inline constexpr const char* bufferTooMuchData = "Attempted to write too much data to buffer!";
inline constexpr const char* bufferDataSizeZero = "Attempted to buffer data with a size of 0";
inline constexpr const char* bufferAlreadyNull = "Tried to delete a buffer that is already null!";
inline constexpr const char* bufferForgotten = "vk::Buffer | You forgot to delete a buffer before application closed.";
inline constexpr const char* bufferUnsupportedType = "Attempted to create a buffer of an unsupported type.";
inline constexpr const char* releaseUnsupportedType = "attempted to deallocate a buffer of an unsupported type.";
inline constexpr const char* bufferCreateFailed = "failed to create buffer.";
inline constexpr const char* bufferReportCaption = "ZelEngine";

// Memory pools (Memory.cpp)
inline constexpr const char* bufferMemoryFailed = "Failed to allocate buffer memory.";
inline constexpr const char* poolFailed = "couldn't make a pool";
inline constexpr const char* unsupportedAllocationType = "Attempted to allocate buffer of unsupported type.";
inline constexpr const char* allocationTooBig = "Allocation WAY too big.";

// Images (Image.cpp)
inline constexpr const char* transitionSrcUnsupported = "Unsupported layout transition src!";
inline constexpr const char* transitionDstUnsupported = "Unsupported layout transition dst!";

// Staging (Staging.cpp)
inline constexpr const char* improperStagingType = "Attempted to buffer to an improper buffer type.";
inline constexpr const char* textureTooBig = "Failed to stage texture.  too big!";
} // namespace zel::messages
