// Fixed texts of the Vulkan folder: the window, device and swapchain bring-up
// and its report box, the rebuild queue, the command buffers, the GPU memory
// pools, the buffer facade, images, staging, pipelines and their registry.
#pragma once

namespace zel::messages::vulkan {

// Windows (Window.cpp)
inline constexpr const char* noMonitors = "You have zero monitors connected, why the hell am I even printing this?";
inline constexpr const char* fullscreenDisabled = "Fullscreen temporarily disabled.  Windowed-fullscreen coming soon";
inline constexpr const char* initFailed = "Vulkan init failed. Device not compatible.";
inline constexpr const char* windowCreateFailed = "Failed to create window.";

// Instance and surfaces (Instance.cpp)
inline constexpr const char* validationLayer = "VK_LAYER_KHRONOS_validation";
inline constexpr const char* validationMissing = "Validation layers requested but not available.";
inline constexpr const char* validationEnabled = "Vulkan Validation Layers enabled.";
inline constexpr const char* instanceFailed = "Failed to create a vulkan instance";
inline constexpr const char* messengerFailed = "failed.";
inline constexpr const char* validationPrefix = "Validation Layer:\n";
inline constexpr const char* surfaceFailed = "Failed to create vulkan surface";

// Device (Device.cpp)
inline constexpr const char* noDevices = "no Vulkan compatible devices";
inline constexpr const char* usingGpu = "CFG: using gpu ";
inline constexpr const char* forcedGpuPrefix = "within 'config.ini' UseGpu=";
inline constexpr const char* forcedGpuSuffix = " is not a suitable Vulkan device.";
inline constexpr const char* deviceFailed = "Failed to create Vulkan device.";
inline constexpr const char* graphicsQueueFailed = "Could not fetch graphics queue.";
inline constexpr const char* presentQueueFailed = "Could not fetch presentation queue.";
inline constexpr const char* entryPointFailed = "Failed to load ";
inline constexpr const char* descriptorPoolWarning = "VulkanInit::CreateDescriptorPool();  Need to come up with better "
                                                     "numbers for pool sizes possibly.  very memory inefficient.";
inline constexpr const char* descriptorPoolFailed = "Failed to create descriptor pool";

// Swapchain and frame resources (Swapchain.cpp)
inline constexpr const char* presentModeUnsupported = "present mode not supported";
inline constexpr const char* swapchainFailed = "Failed to create swapchain";
inline constexpr const char* imageViewFailed = "Failure to create swapchain image view";
inline constexpr const char* framebufferFailed = "Unable to create framebuffer.";
inline constexpr const char* syncFailed = "Somehow there was an error creating semaphores and fences.";

// Memory, images and render passes
inline constexpr const char* noMemoryType = "Failed to find suitable memory type";
inline constexpr const char* allocateFailed = "Failed to allocate memory!";
inline constexpr const char* noSupportedFormat = "Failed to find a supported format";
inline constexpr const char* imageFailed = "Failed to create image!";
inline constexpr const char* imageViewCreateFailed = "Failed to create image view!";
inline constexpr const char* renderPassFailed = "Failed to create render pass";

// Bring-up sequence (Graphics.cpp): the report box and its step messages
inline constexpr const char* reportCaption = "ZelEngine";
inline constexpr const char* initErrorPrefix = "Vulkan Init error: ";
inline constexpr const char* stepSurface = "Failed to create surface.";
inline constexpr const char* stepDevice = "Gpu does not support Vulkan with necessary extensions";
inline constexpr const char* stepLogicalDevice = "Failed to create logical device.";
inline constexpr const char* stepSwapchain = "Failed to create swapchain.";
inline constexpr const char* stepImageViews = "Failed to create image views.";
inline constexpr const char* stepSync = "Failed to create semaphores and fences.";
inline constexpr const char* stepDescriptorPool = "Failed to create descriptor pool.";
inline constexpr const char* stepDepth = "Failed to create depth buffer.";

// Render settings and rebuilds (RenderSettings.cpp)
inline constexpr const char* vsyncOn = "enabled vsync";
inline constexpr const char* vsyncOff = "disabled vsync";
inline constexpr const char* zeroDimension = "Screen dimension of 0 detected. swapchain will not be rebuilt.";
inline constexpr const char* rebuiltSwapchain = "rebuilt swapchain for window: ";

// Command pools and buffers (CommandBuffers.cpp)
inline constexpr const char* commandPoolFailed = "Failed to create command pool";
inline constexpr const char* commandBufferFailed = "Could not create command buffer";
inline constexpr const char* beginFailed = "Could not record command buffer";
inline constexpr const char* endFailed = "Failed to record command buffer";

// GPU memory pools, the buffer facade, images and upload staging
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

// Pipeline creation, the pipeline registry and shader loading
inline constexpr const char* computeAmbiguous = "Error creating pipeline. vertex and/or fragment module present "
                                                "alongside compute module.  pipeline type ambiguous.";
// Followed by the stage that lacks a module ("vertex" or "fragment") and "'.".
inline constexpr const char* stageMissing = "Error creating pipeline. no usable shader module for stage '";
// Followed by the block name and the rest below.
inline constexpr const char* storageRefused = "Error creating pipeline. storage block '";
inline constexpr const char* storageRefusedEnd = "' is not supported: materials bind uniform buffers only, "
                                                 "declare it as a uniform block.";
inline constexpr const char* setLayoutFailed = "Failed to create descriptor set layout";
inline constexpr const char* setsFailed = "Failed to make descriptor sets";
inline constexpr const char* layoutFailed = "Failed to create pipeline layout";
inline constexpr const char* pipelineFailed = "Could not create graphics pipeline";
inline constexpr const char* noVertexShader = "Unable to determine vertex shader.";
inline constexpr const char* nullAttribute = "Custom Vertex Structure had a vertex attribute '_null'.  This code "
                                             "should never be reached so if you're reading this YOU FUCKED UP";

// Registry.
inline constexpr const char* missingShaderName = ".engine/missing shader";
inline constexpr const char* nameTaken = "Failed to add Pipeline, there is already a pipeline named '";
inline constexpr const char* nameTakenMiddle = "', please come up with a unique name.. like '";
inline constexpr const char* notFound = "No pipeline found by the name '";
inline constexpr const char* shaderBroken = "shader '";
inline constexpr const char* shaderBrokenMiddle = "' is missing or broken! failed to create pipeline '";

} // namespace zel::messages::vulkan
