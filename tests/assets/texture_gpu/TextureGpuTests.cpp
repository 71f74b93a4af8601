// Textures on lavapipe with the validation layer on: the default white
// texture, a texture created and destroyed in one frame, uploads with their
// mip chains and pixel read-back, CPU copies, sizes past the device's limit,
// and the texture loaders over a pack of the test's own (a missing entry
// gives one box and an empty result). Brings up its own device and transfer
// objects and runs the GPU part of the per-frame flush itself.
#include "Engine/assets/ImageLoaders.h"
#include "Engine/assets/Texture.h"
#include "Engine/assets/detail/TextureAccess.h"
#include "Engine/assets/image/PngEncoder.h"
#include "Engine/core/Config.h"
#include "Engine/vulkan/CommandBuffers.h"
#include "Engine/vulkan/DeferredDescriptor.h"
#include "Engine/vulkan/DeferredDestruction.h"
#include "Engine/vulkan/Memory.h"
#include "Engine/vulkan/MemoryDevice.h"
#include "Engine/vulkan/Staging.h"
#include "Engine/vulkan/VulkanContext.h"
#include "tests/assets/pack/PackTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zel {
namespace {

std::vector<std::string> validationMessages;

VKAPI_ATTR VkBool32 VKAPI_CALL OnValidation(VkDebugUtilsMessageSeverityFlagBitsEXT, VkDebugUtilsMessageTypeFlagsEXT,
                                            const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  validationMessages.emplace_back(data->pMessage);
  return VK_FALSE;
}

uint8_t* NewPixels(const std::vector<uint8_t>& bytes) {
  auto* block = new uint8_t[bytes.size()];
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

class TextureGpu : public test::PackFixture {
protected:
  static void SetUpTestSuite() {
    test::BecomeMainThread();
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.apiVersion = VK_API_VERSION_1_1;
    const char* layers[] = {"VK_LAYER_KHRONOS_validation"};
    const char* extensions[] = {VK_EXT_DEBUG_UTILS_EXTENSION_NAME};
    VkDebugUtilsMessengerCreateInfoEXT messenger{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
    messenger.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT;
    messenger.pfnUserCallback = OnValidation;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pNext = &messenger;
    info.pApplicationInfo = &app;
    info.enabledLayerCount = 1;
    info.ppEnabledLayerNames = layers;
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = extensions;
    ASSERT_EQ(vkCreateInstance(&info, nullptr, &vkContext.instance), VK_SUCCESS);
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(vkContext.instance, "vkCreateDebugUtilsMessengerEXT"));
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create(vkContext.instance, &messenger, nullptr, &vkContext.debugMessenger), VK_SUCCESS);

    uint32_t count = 1;
    vkEnumeratePhysicalDevices(vkContext.instance, &count, &vkContext.physicalDevice);
    ASSERT_EQ(count, 1u);
    vkGetPhysicalDeviceProperties(vkContext.physicalDevice, &vkContext.deviceProperties);
    // As the engine's device: textures ask for anisotropic filtering.
    VkPhysicalDeviceFeatures enabled{};
    enabled.samplerAnisotropy = VK_TRUE;
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;
    VkDeviceCreateInfo device{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    device.queueCreateInfoCount = 1;
    device.pQueueCreateInfos = &queue;
    device.pEnabledFeatures = &enabled;
    ASSERT_EQ(vkCreateDevice(vkContext.physicalDevice, &device, nullptr, &vkContext.device), VK_SUCCESS);
    vkGetDeviceQueue(vkContext.device, 0, 0, &vkContext.graphicsQueue);

    VkCommandPoolCreateInfo pool{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pool.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    ASSERT_EQ(vkCreateCommandPool(vkContext.device, &pool, nullptr, &vkContext.transferPool), VK_SUCCESS);
    VkCommandBufferAllocateInfo commands{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    commands.commandPool = vkContext.transferPool;
    commands.commandBufferCount = 1;
    ASSERT_EQ(vkAllocateCommandBuffers(vkContext.device, &commands, &vkContext.transferCommandBuffer), VK_SUCCESS);
    VkFenceCreateInfo fence{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    fence.flags = VK_FENCE_CREATE_SIGNALED_BIT;
    ASSERT_EQ(vkCreateFence(vkContext.device, &fence, nullptr, &vkContext.transferFence), VK_SUCCESS);
    VkSemaphoreCreateInfo semaphore{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    ASSERT_EQ(vkCreateSemaphore(vkContext.device, &semaphore, nullptr, &vkContext.transferSemaphore), VK_SUCCESS);

    GpuAllocator::Init();
    Frame();
  }

  static void TearDownTestSuite() {
    Frame();
    vkDeviceWaitIdle(vkContext.device);
    Graphics::FlushDeferredDestruction();
    FlushPendingBufferOps();
    FlushDescriptorQueues();
    GpuAllocator::Shutdown();
    vkDestroySemaphore(vkContext.device, vkContext.transferSemaphore, nullptr);
    vkDestroyFence(vkContext.device, vkContext.transferFence, nullptr);
    vkFreeCommandBuffers(vkContext.device, vkContext.transferPool, 1, &vkContext.transferCommandBuffer);
    vkDestroyCommandPool(vkContext.device, vkContext.transferPool, nullptr);
    vkDestroyDevice(vkContext.device, nullptr);
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(vkContext.instance, "vkDestroyDebugUtilsMessengerEXT"));
    destroy(vkContext.instance, vkContext.debugMessenger, nullptr);
    vkDestroyInstance(vkContext.instance, nullptr);
    vkContext = VulkanContext{};
  }

  void TearDown() override {
    Frame();
    EXPECT_EQ(QueuedTextureUploadCount(), 0u);
    EXPECT_EQ(Graphics::QueuedDestructionCount(), 0u);
    EXPECT_TRUE(validationMessages.empty()) << validationMessages.front();
    validationMessages.clear();
  }

  // The GPU part of the per-frame flush, in its order; nothing is rendered,
  // so the frame's transfer signal is consumed by an empty submission.
  static void Frame() {
    MemoryDevice().WaitForFrames();
    FlushDescriptorQueues();
    MemoryDevice().BeginTransfer();
    FlushPendingBufferOps();
    Graphics::FlushDeferredDestruction();
    SubmitStaging(true, false, true);
    if (QueuedTextureUploadCount() > 0) ProcessTextureUploads();
    frameScratch.Rewind();
    ConsumeTransferSignal();
  }

  // One mip level of an uploaded texture, read through a host buffer; the
  // image is left as it was found (SHADER_READ_ONLY_OPTIMAL).
  static std::vector<uint8_t> ReadLevel(VkImage image, uint32_t level, uint32_t width, uint32_t height) {
    const VkDeviceSize size = VkDeviceSize{width} * height * 4;
    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = size;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(vkContext.device, &bufferInfo, nullptr, &buffer);
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(vkContext.device, buffer, &needs);
    VkMemoryAllocateInfo allocation{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    allocation.allocationSize = needs.size;
    allocation.memoryTypeIndex = FindMemoryType(
        needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    vkAllocateMemory(vkContext.device, &allocation, nullptr, &memory);
    vkBindBufferMemory(vkContext.device, buffer, memory, 0);

    VkCommandBuffer commands = BeginOneShotCommands();
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, level, 1, 0, 1};
    barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr,
                         0, nullptr, 1, &barrier);
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyImageToBuffer(commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer, 1, &copy);
    std::swap(barrier.oldLayout, barrier.newLayout);
    barrier.srcAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &barrier);
    EndOneShotCommands(commands);

    std::vector<uint8_t> bytes(size);
    void* mapped = nullptr;
    vkMapMemory(vkContext.device, memory, 0, size, 0, &mapped);
    std::memcpy(bytes.data(), mapped, size);
    vkUnmapMemory(vkContext.device, memory);
    vkDestroyBuffer(vkContext.device, buffer, nullptr);
    vkFreeMemory(vkContext.device, memory, nullptr);
    return bytes;
  }

  // width x height pixels whose every byte differs (alpha included).
  static std::vector<uint8_t> Pattern(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes(size_t{width} * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 5);
    return bytes;
  }
};

TEST_F(TextureGpu, DefaultTextureIsOneWhitePixelWithoutACpuCopy) {
  Texture_Init();
  ASSERT_NE(DefaultTexture, nullptr);
  const Texture& white = *DefaultTexture;
  EXPECT_EQ(white.kind, resources::resourceKindTexture);
  EXPECT_EQ(white.width, 1);
  EXPECT_EQ(white.height, 1);
  EXPECT_EQ(white.mipLevels, 1u);
  EXPECT_EQ(white.magFilter, textureFilterLinear);
  EXPECT_EQ(white.minFilter, textureFilterLinear);
  EXPECT_TRUE(white.hasGpuResources);
  EXPECT_NE(white.srgbView, VK_NULL_HANDLE);
  EXPECT_NE(white.unormView, VK_NULL_HANDLE);
  EXPECT_NE(white.sampler, VK_NULL_HANDLE);
  EXPECT_NE(white.pendingUpload, nullptr);
  Frame();
  EXPECT_EQ(white.pendingUpload, nullptr) << "the flush tells the texture its upload is done";
  EXPECT_EQ(ReadLevel(white.image, 0, 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
  // What materials bind: the sRGB view by default, the linear one on request.
  EXPECT_EQ(detail::DefaultTextureForMaterials(), DefaultTexture);
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  ASSERT_TRUE(detail::TextureViewsForMaterials(white, true, view, sampler));
  EXPECT_EQ(view, white.srgbView);
  EXPECT_EQ(sampler, white.sampler);
  ASSERT_TRUE(detail::TextureViewsForMaterials(white, false, view, sampler));
  EXPECT_EQ(view, white.unormView);

  EXPECT_EQ(white.cpuPixels, nullptr);
  const Vector4 pixel = white.GetPixel(0, 0);
  EXPECT_EQ(pixel.x + pixel.y + pixel.z + pixel.w, 0.0f);
  EXPECT_TRUE(log.Contains("Cannot GetPixel() of a read/write disabled Texture!")) << log.Text();
  const Vector4 sampled = white.Sample(Vector2(0.5f, 0.5f));
  EXPECT_EQ(sampled.w, 1.0f);
  EXPECT_TRUE(log.Contains("Tried to sample a readWrite disabled texture!")) << log.Text();

  Texture_Shutdown();
  EXPECT_EQ(DefaultTexture, nullptr);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 5u) << "memory, image, two views and the sampler";
}

TEST_F(TextureGpu, CreatedAndDestroyedInOneFrame) {
  const uint64_t inUse = Graphics::GetVramInUse();
  const size_t queuedBefore = QueuedTextureUploadCount();
  auto* texture = new Texture(NewPixels(Pattern(64, 32)), 64, 32, textureFilterLinear, textureFilterDefault, nullptr);
  EXPECT_EQ(texture->mipLevels, 7u);
  EXPECT_EQ(QueuedTextureUploadCount(), queuedBefore + 1);
  TextureUpload* upload = texture->pendingUpload;
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->owner, texture);
  delete texture;
  // Nothing is destroyed yet: the flush drops the cancelled upload first, then
  // destroys the objects; the validation layer sees no use of a destroyed image.
  EXPECT_TRUE(upload->cancelled);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 5u);
  Frame();
  EXPECT_EQ(QueuedTextureUploadCount(), 0u);
  EXPECT_EQ(Graphics::QueuedDestructionCount(), 0u);
  EXPECT_EQ(Graphics::GetVramInUse(), inUse);
}

TEST_F(TextureGpu, UploadBuildsTheMipChain) {
  const std::vector<uint8_t> pixels = Pattern(300, 300);
  Texture texture(NewPixels(pixels), 300, 300, textureFilterNearest, textureFilterDefault, nullptr);
  EXPECT_EQ(texture.mipLevels, 9u);
  EXPECT_EQ(texture.minFilter, textureFilterNearest);
  Frame();
  EXPECT_EQ(ReadLevel(texture.image, 0, 300, 300), pixels);
  EXPECT_EQ(ReadLevel(texture.image, 8, 1, 1).size(), 4u) << "the last level is readable";

  Config::Set("mipmapsEnabled", "0");
  Texture flat(NewPixels(pixels), 300, 300, textureFilterLinear, textureFilterDefault, nullptr);
  Config::Set("mipmapsEnabled", "1");
  EXPECT_EQ(flat.mipLevels, 1u);
  TextureSettings noMips;
  noMips.mipmaps = false;
  Texture unmipped(NewPixels(pixels), 300, 300, textureFilterLinear, textureFilterDefault, &noMips);
  EXPECT_EQ(unmipped.mipLevels, 1u);
  Frame();
  EXPECT_EQ(ReadLevel(flat.image, 0, 300, 300), pixels);
}

TEST_F(TextureGpu, ReadWriteTextureKeepsItsPixels) {
  // Rows in memory: (1, 2, 3, 4) (5, 6, 7, 8) / (9, 10, 11, 12) (13, 14, 15, 16).
  std::vector<uint8_t> pixels(16);
  for (uint8_t i = 0; i < 16; ++i) pixels[i] = uint8_t(i + 1);
  TextureSettings settings;
  settings.readWrite = true;
  Texture texture(NewPixels(pixels), 2, 2, textureFilterNearest, textureFilterNearest, &settings);
  ASSERT_NE(texture.cpuPixels, nullptr);
  const Vector4 first = texture.GetPixel(0, 0); // the pixel stored third: first of the last row
  EXPECT_FLOAT_EQ(first.x, 9 / 255.0f);
  EXPECT_FLOAT_EQ(first.w, 12 / 255.0f);
  const Vector4 top = texture.Sample(Vector2(0.75f, 0.5f)); // (1, 1): stored second
  EXPECT_FLOAT_EQ(top.x, 5 / 255.0f);
  const Vector4 outside = texture.GetPixel(2, 0);
  EXPECT_EQ(outside.x + outside.w, 0.0f);
  Frame();
  EXPECT_EQ(ReadLevel(texture.image, 0, 2, 2), pixels);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(TextureGpu, SidePastTheDeviceLimitMakesNoGpuObjects) {
  const uint32_t limit = vkContext.deviceProperties.limits.maxImageDimension2D;
  ASSERT_LT(limit, 65535u);
  const uint16_t wide = uint16_t(limit + 1);
  const size_t queued = QueuedTextureUploadCount();
  Texture texture(NewPixels(std::vector<uint8_t>(size_t{wide} * 4)), wide, 1, textureFilterLinear,
                  textureFilterDefault, nullptr);
  EXPECT_FALSE(texture.hasGpuResources);
  VkImageView view = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  EXPECT_FALSE(detail::TextureViewsForMaterials(texture, true, view, sampler));
  EXPECT_EQ(texture.image, VK_NULL_HANDLE);
  EXPECT_EQ(QueuedTextureUploadCount(), queued);
  EXPECT_TRUE(log.Contains("Texture size " + std::to_string(wide) + "x1 is not supported")) << log.Text();
}

TEST_F(TextureGpu, LoadersBuildTexturesFromThePack) {
  PixelBuffer picture(3, 2, true);
  for (uint32_t i = 0; i < picture.size; ++i) picture.data[i] = uint8_t(200 - i);
  const std::vector<uint8_t> png = EncodePng(&picture, true);
  test::RawPack p;
  const uint64_t entry = p.Record("icons.png", true);
  p.Marker();
  p.EndDirectory();
  p.Patch(entry, p.Block(std::string(png.begin(), png.end())));
  UsePack(p.bytes);

  TextureSettings settings;
  settings.readWrite = true;
  const sptr<Texture*> texture = Resources::Load_Texture("icons.png", textureFilterNearest, &settings);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->height, 2);
  EXPECT_EQ(texture->magFilter, textureFilterNearest);
  EXPECT_EQ(texture->minFilter, textureFilterNearest);
  ASSERT_NE(texture->cpuPixels, nullptr);
  EXPECT_EQ(std::memcmp(texture->cpuPixels, picture.data, picture.size), 0) << "the image's block, now the texture's";
  Frame();
  EXPECT_EQ(ReadLevel(texture->image, 0, 3, 2), std::vector<uint8_t>(picture.data, picture.data + picture.size));

  // A missing entry: one box, an empty result, no GPU work.
  const size_t queued = QueuedTextureUploadCount();
  EXPECT_EQ(Resources::Load_Texture("missing.png", textureFilterLinear), nullptr);
  ASSERT_EQ(test::Dialogs().errorBoxes.size(), 1u);
  EXPECT_EQ(test::Dialogs().errorBoxes[0].text.rfind("File: 'missing.png' not found!", 0), 0u);
  EXPECT_EQ(QueuedTextureUploadCount(), queued);
  EXPECT_EQ(log.Text(), "");
}

} // namespace
} // namespace zel
