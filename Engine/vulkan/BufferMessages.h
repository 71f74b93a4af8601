// Fixed texts of the GPU buffer facade (kept apart from the bring-up texts).
#pragma once

namespace zel::messages {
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
inline constexpr const char* bufferCreateFailed = "failed to create buffer.";
inline constexpr const char* bufferReportCaption = "ZelEngine";
} // namespace zel::messages
