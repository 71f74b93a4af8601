// The floor of a viewer frame: the least a program can do to show a room
// screen. Plain Vulkan on a GLFW window of 1400 x 800 presents one
// window-filling quad that samples a 1400 x 800 RGBA texture (nearest
// filtering, no mipmaps); every frame acquires, records, submits, presents
// and waits for the queue, as the viewer benchmark's frames do. Immediate
// presentation when the surface offers it, FIFO otherwise. The "CPU" column
// is the processor time of the whole process per frame, lavapipe's threads
// included.
//
// After the benchmark table the program prints "floor frame ms <value>"
// (the mean wall-clock time of a frame) and "floor frame cpu ms <value>" (the
// process's processor time per frame), which viewer_bench reads when it
// runs this program beside itself; viewer_bench also times its start to the
// first presented frame (--first-frame). With --srgb the window and the
// texture take the sRGB forms of those formats (B8G8R8A8_SRGB, R8G8B8A8_SRGB),
// as the engine's window does: every sample is decoded and every written
// pixel encoded again, which on a software device is most of what a
// window-filling draw costs; the pixels shown are the same.
//
//   bash tools/gpu-env.sh ./build/bench/viewer/floor_quad_bench
#define GLFW_INCLUDE_VULKAN
#include <GLFW/glfw3.h>
#include <sys/resource.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// SPIR-V of floor.vert and floor.frag, compiled by glslc at build time.
const uint32_t floorVertexShader[] =
#include "floor_vert.inc"
    ;
const uint32_t floorFragmentShader[] =
#include "floor_frag.inc"
    ;

// These serve as the window size, as the swapchain extent when the surface leaves the size to the
// program, and as the texture size.
constexpr uint32_t width = 1400;
constexpr uint32_t height = 800;

// Any result other than VK_SUCCESS throws, including positive status codes such as
// VK_SUBOPTIMAL_KHR. main catches the exception, prints it and returns 1.
void Check(VkResult result, const char* what) {
  if (result != VK_SUCCESS) throw std::runtime_error(std::string(what) + " failed (" + std::to_string(result) + ")");
}

// --srgb: the window and the texture in sRGB formats.
bool srgb = false;
// Used for both the texture image and its view, so the two always agree. srgb must be set before
// Floor is constructed, which main does while parsing arguments.
VkFormat TextureFormat() { return srgb ? VK_FORMAT_R8G8B8A8_SRGB : VK_FORMAT_R8G8B8A8_UNORM; }

class Floor {
public:
  // The order matters because each step uses handles from earlier ones. The swapchain needs the
  // device and surface. The texture needs the queue and creates the command pool and buffer that
  // Frame reuses. The pipeline needs the swapchain format, the extent, the sampler and the texture
  // view. The framebuffers need the render pass and the swapchain views.
  Floor() {
    if (!glfwInit()) throw std::runtime_error("glfwInit failed");
    // No client API means GLFW creates no OpenGL context. A fixed window size keeps the extent
    // constant, so the swapchain and the static viewport never need rebuilding.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(int(width), int(height), "floor", nullptr, nullptr);
    if (!window) throw std::runtime_error("no window");
    MakeInstanceAndDevice();
    MakeSwapchain();
    MakeTexture();
    MakePipeline();
    MakeFrameObjects();
  }

  ~Floor() {
    // Waiting for the device first means no submitted work still uses the objects destroyed below.
    // Destruction runs in reverse dependency order: framebuffers and views before the swapchain,
    // device objects before the device, the surface before the instance.
    if (device) vkDeviceWaitIdle(device);
    for (VkFramebuffer f : framebuffers) vkDestroyFramebuffer(device, f, nullptr);
    for (VkImageView v : swapViews) vkDestroyImageView(device, v, nullptr);
    vkDestroySemaphore(device, acquired, nullptr);
    vkDestroySemaphore(device, rendered, nullptr);
    vkDestroyFence(device, fence, nullptr);
    vkDestroyCommandPool(device, pool, nullptr);
    vkDestroyPipeline(device, pipeline, nullptr);
    vkDestroyPipelineLayout(device, pipelineLayout, nullptr);
    vkDestroyDescriptorPool(device, descriptorPool, nullptr);
    vkDestroyDescriptorSetLayout(device, setLayout, nullptr);
    vkDestroyRenderPass(device, renderPass, nullptr);
    vkDestroySampler(device, sampler, nullptr);
    vkDestroyImageView(device, textureView, nullptr);
    vkDestroyImage(device, texture, nullptr);
    vkFreeMemory(device, textureMemory, nullptr);
    vkDestroySwapchainKHR(device, swapchain, nullptr);
    vkDestroyDevice(device, nullptr);
    vkDestroySurfaceKHR(instance, surface, nullptr);
    vkDestroyInstance(instance, nullptr);
    glfwDestroyWindow(window);
    glfwTerminate();
  }

  Floor(const Floor&) = delete;
  Floor& operator=(const Floor&) = delete;

  // One whole frame, waited for.
  void Frame() {
    // Events are polled each frame so the window system keeps handling the window. No input is
    // acted on.
    glfwPollEvents();
    uint32_t index = 0;
    // An infinite timeout blocks until an image is free. The acquired semaphore is signalled once
    // the image can be written, and the submit below waits on it.
    Check(vkAcquireNextImageKHR(device, swapchain, UINT64_MAX, acquired, VK_NULL_HANDLE, &index), "acquire");
    // One command buffer is rerecorded every frame. Resetting it alone is allowed by the pool's
    // RESET_COMMAND_BUFFER flag. It is no longer in use because the previous Frame ended with
    // vkQueueWaitIdle.
    vkResetCommandBuffer(commands, 0);
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(commands, &begin);
    VkRenderPassBeginInfo pass{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
    pass.renderPass = renderPass;
    pass.framebuffer = framebuffers[index];
    // The render area offset stays zero from value-initialisation. No clear values are given
    // because the attachment's load op is DONT_CARE.
    pass.renderArea.extent = extent;
    vkCmdBeginRenderPass(commands, &pass, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelineLayout, 0, 1, &set, 0, nullptr);
    // The pipeline declares no vertex input, so the six vertices, two triangles, get their
    // positions from the vertex shader alone.
    vkCmdDraw(commands, 6, 1, 0, 0);
    vkCmdEndRenderPass(commands);
    vkEndCommandBuffer(commands);
    // The wait is placed at the colour output stage, so work before that stage may start before
    // the acquired image is ready.
    const VkPipelineStageFlags stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.waitSemaphoreCount = 1;
    submit.pWaitSemaphores = &acquired;
    submit.pWaitDstStageMask = &stage;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    submit.signalSemaphoreCount = 1;
    // rendered is signalled when the draw completes, and the present waits on it.
    submit.pSignalSemaphores = &rendered;
    Check(vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE), "submit");
    VkPresentInfoKHR present{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    present.waitSemaphoreCount = 1;
    present.pWaitSemaphores = &rendered;
    present.swapchainCount = 1;
    present.pSwapchains = &swapchain;
    present.pImageIndices = &index;
    Check(vkQueuePresentKHR(queue, &present), "present");
    // Waiting for the queue to go idle makes each call one complete frame, as the viewer
    // benchmark's frames are. It also lets the next call reuse the command buffer and both
    // semaphores without per-frame copies.
    vkQueueWaitIdle(queue);
  }

  // MakeSwapchain sets this to "IMMEDIATE" when that mode is chosen. main reports it as benchmark
  // context.
  std::string presentModeName = "FIFO";

private:
  void MakeInstanceAndDevice() {
    uint32_t extensionCount = 0;
    // Only the extensions GLFW needs for a window surface are enabled. No layers are enabled.
    const char** extensions = glfwGetRequiredInstanceExtensions(&extensionCount);
    VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
    app.apiVersion = VK_API_VERSION_1_1;
    VkInstanceCreateInfo info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
    info.pApplicationInfo = &app;
    info.enabledExtensionCount = extensionCount;
    info.ppEnabledExtensionNames = extensions;
    Check(vkCreateInstance(&info, nullptr, &instance), "vkCreateInstance");
    // The surface must exist before choosing a device, because the presentation support query
    // takes it.
    Check(glfwCreateWindowSurface(instance, window, nullptr, &surface), "glfwCreateWindowSurface");

    uint32_t count = 0;
    vkEnumeratePhysicalDevices(instance, &count, nullptr);
    std::vector<VkPhysicalDevice> devices(count);
    vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // The first device, and its first queue family, that both draws graphics and presents to this
    // surface is taken. One family doing both lets a single queue with exclusive sharing serve
    // upload, draw and present.
    for (VkPhysicalDevice candidate : devices) {
      uint32_t families = 0;
      vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, nullptr);
      std::vector<VkQueueFamilyProperties> properties(families);
      vkGetPhysicalDeviceQueueFamilyProperties(candidate, &families, properties.data());
      for (uint32_t f = 0; f < families; ++f) {
        VkBool32 presents = VK_FALSE;
        vkGetPhysicalDeviceSurfaceSupportKHR(candidate, f, surface, &presents);
        if ((properties[f].queueFlags & VK_QUEUE_GRAPHICS_BIT) && presents) {
          physical = candidate;
          family = f;
          break;
        }
      }
      // The break above leaves only the family loop; this one stops the device loop.
      if (physical) break;
    }
    if (!physical) throw std::runtime_error("no device presents to the window");

    const float priority = 1;
    VkDeviceQueueCreateInfo queueInfo{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
    queueInfo.queueFamilyIndex = family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    const char* swapchainExtension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
    VkDeviceCreateInfo deviceInfo{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = 1;
    deviceInfo.ppEnabledExtensionNames = &swapchainExtension;
    // Only the swapchain extension is enabled on the device.
    Check(vkCreateDevice(physical, &deviceInfo, nullptr, &device), "vkCreateDevice");
    vkGetDeviceQueue(device, family, 0, &queue);
  }

  void MakeSwapchain() {
    VkSurfaceCapabilitiesKHR caps{};
    vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physical, surface, &caps);
    // A current width of UINT32_MAX means the surface lets the swapchain decide its size, and 1400
    // x 800 is used then. Otherwise the window's own extent is followed.
    extent = caps.currentExtent.width == UINT32_MAX ? VkExtent2D{width, height} : caps.currentExtent;
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(physical, surface, &count, formats.data());
    // at(0) throws std::out_of_range if the surface lists no formats. The B8G8R8A8 form matching
    // --srgb replaces the first listed format when offered.
    format = formats.at(0);
    for (const VkSurfaceFormatKHR& f : formats)
      if (f.format == (srgb ? VK_FORMAT_B8G8R8A8_SRGB : VK_FORMAT_B8G8R8A8_UNORM)) format = f;
    // count is reused here; the first call overwrites it with the number of present modes.
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, nullptr);
    std::vector<VkPresentModeKHR> modes(count);
    vkGetPhysicalDeviceSurfacePresentModesKHR(physical, surface, &count, modes.data());
    // Vulkan requires FIFO to be supported, so it is the fallback. IMMEDIATE keeps frame time from
    // being paced by the display refresh.
    VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
    if (std::find(modes.begin(), modes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) != modes.end()) {
      mode = VK_PRESENT_MODE_IMMEDIATE_KHR;
      presentModeName = "IMMEDIATE";
    }
    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface;
    // At least two images are requested, capped at the maximum when one is given (0 means no
    // limit). Example: minimum 1, maximum 8 requests 2; minimum 3, maximum 0 requests 3.
    info.minImageCount = std::max(caps.minImageCount, 2u);
    if (caps.maxImageCount) info.minImageCount = std::min(info.minImageCount, caps.maxImageCount);
    info.imageFormat = format.format;
    info.imageColorSpace = format.colorSpace;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    info.presentMode = mode;
    info.clipped = VK_TRUE;
    Check(vkCreateSwapchainKHR(device, &info, nullptr, &swapchain), "vkCreateSwapchainKHR");
    // The driver may create more images than requested, so the count is queried again. Each image
    // gets one view here and later one framebuffer, in the same order.
    vkGetSwapchainImagesKHR(device, swapchain, &count, nullptr);
    swapImages.resize(count);
    vkGetSwapchainImagesKHR(device, swapchain, &count, swapImages.data());
    for (VkImage image : swapImages) swapViews.push_back(View(image, format.format));
  }

  // Builds a 2D colour view of mip 0 and layer 0 only, which fits the single-level images made
  // here.
  VkImageView View(VkImage image, VkFormat viewFormat) {
    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = image;
    info.viewType = VK_IMAGE_VIEW_TYPE_2D;
    info.format = viewFormat;
    info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageView view = VK_NULL_HANDLE;
    Check(vkCreateImageView(device, &info, nullptr, &view), "vkCreateImageView");
    return view;
  }

  // Takes the first memory type whose bit is set in bits and whose flags include every wanted
  // flag. For example, bits 0b0110 skips type 0 and tries types 1 and 2. Throws if none fits.
  uint32_t MemoryType(uint32_t bits, VkMemoryPropertyFlags wanted) {
    VkPhysicalDeviceMemoryProperties properties{};
    vkGetPhysicalDeviceMemoryProperties(physical, &properties);
    for (uint32_t i = 0; i < properties.memoryTypeCount; ++i)
      if ((bits & (1u << i)) && (properties.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    throw std::runtime_error("no memory type");
  }

  // Makes one allocation per resource, of exactly the size the resource requires.
  VkDeviceMemory Allocate(VkMemoryRequirements needs, VkMemoryPropertyFlags wanted) {
    VkMemoryAllocateInfo info{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    info.allocationSize = needs.size;
    info.memoryTypeIndex = MemoryType(needs.memoryTypeBits, wanted);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    Check(vkAllocateMemory(device, &info, nullptr, &memory), "vkAllocateMemory");
    return memory;
  }

  // A 1400 x 800 picture (diagonal bands), uploaded once through a staging buffer.
  void MakeTexture() {
    // Four bytes per pixel: 1400 × 800 × 4 = 4,480,000 bytes.
    const VkDeviceSize bytes = VkDeviceSize(width) * height * 4;
    VkBufferCreateInfo bufferInfo{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    bufferInfo.size = bytes;
    bufferInfo.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer staging = VK_NULL_HANDLE;
    Check(vkCreateBuffer(device, &bufferInfo, nullptr, &staging), "vkCreateBuffer");
    VkMemoryRequirements needs{};
    vkGetBufferMemoryRequirements(device, staging, &needs);
    // Host-visible and coherent memory lets the writes through the mapped pointer reach the copy
    // below without an explicit flush.
    VkDeviceMemory stagingMemory =
        Allocate(needs, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    vkBindBufferMemory(device, staging, stagingMemory, 0);
    void* mapped = nullptr;
    vkMapMemory(device, stagingMemory, 0, bytes, 0, &mapped);
    auto* p = static_cast<uint8_t*>(mapped);
    // Byte 0 (red in R8G8B8A8) is (x + y) mod 256, so the diagonal bands repeat every 256 pixels.
    // Green is x/8, from 0 to 174, and blue is y/4, from 0 to 199. Example: pixel (300, 100) gets
    // 144, 37, 25, 255.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x, p += 4) {
        p[0] = uint8_t((x + y) & 0xff);
        p[1] = uint8_t(x >> 3);
        p[2] = uint8_t(y >> 2);
        p[3] = 255;
      }
    vkUnmapMemory(device, stagingMemory);

    VkImageCreateInfo imageInfo{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = TextureFormat();
    imageInfo.extent = {width, height, 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    // Optimal tiling cannot be written by the host, hence the staging buffer and a GPU copy.
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    Check(vkCreateImage(device, &imageInfo, nullptr, &texture), "vkCreateImage");
    vkGetImageMemoryRequirements(device, texture, &needs);
    textureMemory = Allocate(needs, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    vkBindImageMemory(device, texture, textureMemory, 0);

    // The pool is created here rather than with the frame objects because the upload already needs
    // a command buffer. Frame later reuses that same buffer.
    VkCommandPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = family;
    Check(vkCreateCommandPool(device, &poolInfo, nullptr, &pool), "vkCreateCommandPool");
    VkCommandBufferAllocateInfo allocate{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    allocate.commandPool = pool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    Check(vkAllocateCommandBuffers(device, &allocate, &commands), "vkAllocateCommandBuffers");
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    vkBeginCommandBuffer(commands, &begin);
    // Starting from UNDEFINED discards any contents, which is fine because the copy overwrites the
    // whole image.
    Barrier(VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
            VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
    // Zero row length and image height mean tightly packed rows of exactly width texels. Offsets
    // stay zero.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {width, height, 1};
    vkCmdCopyBufferToImage(commands, staging, texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &copy);
    // The image ends in SHADER_READ_ONLY_OPTIMAL, the layout the descriptor names, and fragment
    // reads wait for the transfer write.
    Barrier(VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
            VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
            VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    vkEndCommandBuffer(commands);
    VkSubmitInfo submit{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    Check(vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE), "upload submit");
    // The wait must come before the staging buffer is destroyed, since the copy reads it, and
    // before Frame first resets the command buffer.
    vkQueueWaitIdle(queue);
    vkDestroyBuffer(device, staging, nullptr);
    vkFreeMemory(device, stagingMemory, nullptr);

    textureView = View(texture, TextureFormat());
    VkSamplerCreateInfo samplerInfo{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    // Nearest filtering with clamped edges; when the extent is 1400 x 800 each window pixel takes
    // exactly one texel.
    samplerInfo.magFilter = VK_FILTER_NEAREST;
    samplerInfo.minFilter = VK_FILTER_NEAREST;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    samplerInfo.addressModeU = samplerInfo.addressModeV = samplerInfo.addressModeW =
        VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    Check(vkCreateSampler(device, &samplerInfo, nullptr, &sampler), "vkCreateSampler");
  }

  // Always targets the texture's single mip and layer, and records into commands, so it is only
  // valid between begin and end of that buffer.
  void Barrier(VkImageLayout from, VkImageLayout to, VkAccessFlags sourceAccess, VkAccessFlags destinationAccess,
               VkPipelineStageFlags sourceStage, VkPipelineStageFlags destinationStage) {
    VkImageMemoryBarrier barrier{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    barrier.oldLayout = from;
    barrier.newLayout = to;
    barrier.srcAccessMask = sourceAccess;
    barrier.dstAccessMask = destinationAccess;
    barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(commands, sourceStage, destinationStage, 0, 0, nullptr, 0, nullptr, 1, &barrier);
  }

  // bytes is a byte count and must be a multiple of four. sizeof on the uint32_t arrays supplies
  // it at the call sites.
  VkShaderModule Module(const uint32_t* code, size_t bytes) {
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = bytes;
    info.pCode = code;
    VkShaderModule module = VK_NULL_HANDLE;
    Check(vkCreateShaderModule(device, &info, nullptr, &module), "vkCreateShaderModule");
    return module;
  }

  void MakePipeline() {
    VkAttachmentDescription colour{};
    colour.format = format.format;
    colour.samples = VK_SAMPLE_COUNT_1_BIT;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE; // the quad covers every pixel
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    colour.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // An UNDEFINED initial layout drops the image's old contents each frame. The PRESENT_SRC final
    // layout lets it be presented without a separate barrier.
    colour.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    colour.finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    VkAttachmentReference reference{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &reference;
    // The external dependency sits at the colour output stage, the same stage the submit waits at.
    // The attachment's layout change and writes therefore come after the acquire semaphore.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    VkRenderPassCreateInfo passInfo{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    passInfo.attachmentCount = 1;
    passInfo.pAttachments = &colour;
    passInfo.subpassCount = 1;
    passInfo.pSubpasses = &subpass;
    passInfo.dependencyCount = 1;
    passInfo.pDependencies = &dependency;
    Check(vkCreateRenderPass(device, &passInfo, nullptr, &renderPass), "vkCreateRenderPass");

    VkDescriptorSetLayoutBinding binding{};
    binding.binding = 0;
    binding.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding.descriptorCount = 1;
    binding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    VkDescriptorSetLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    layoutInfo.bindingCount = 1;
    layoutInfo.pBindings = &binding;
    Check(vkCreateDescriptorSetLayout(device, &layoutInfo, nullptr, &setLayout), "vkCreateDescriptorSetLayout");
    // The pool holds exactly one combined image sampler in one set, enough for the single set
    // allocated below.
    VkDescriptorPoolSize size{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1};
    VkDescriptorPoolCreateInfo poolInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
    poolInfo.maxSets = 1;
    poolInfo.poolSizeCount = 1;
    poolInfo.pPoolSizes = &size;
    Check(vkCreateDescriptorPool(device, &poolInfo, nullptr, &descriptorPool), "vkCreateDescriptorPool");
    VkDescriptorSetAllocateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
    setInfo.descriptorPool = descriptorPool;
    setInfo.descriptorSetCount = 1;
    setInfo.pSetLayouts = &setLayout;
    Check(vkAllocateDescriptorSets(device, &setInfo, &set), "vkAllocateDescriptorSets");
    // Written once. The sampler and texture view live as long as Floor, so the set never needs
    // updating.
    VkDescriptorImageInfo imageInfo{sampler, textureView, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstSet = set;
    write.descriptorCount = 1;
    write.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    write.pImageInfo = &imageInfo;
    vkUpdateDescriptorSets(device, 1, &write, 0, nullptr);

    VkPipelineLayoutCreateInfo pipelineLayoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    pipelineLayoutInfo.setLayoutCount = 1;
    pipelineLayoutInfo.pSetLayouts = &setLayout;
    Check(vkCreatePipelineLayout(device, &pipelineLayoutInfo, nullptr, &pipelineLayout), "vkCreatePipelineLayout");

    VkShaderModule vertex = Module(floorVertexShader, sizeof(floorVertexShader));
    VkShaderModule fragment = Module(floorFragmentShader, sizeof(floorFragmentShader));
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[0].pName = "main";
    stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    stages[1].pName = "main";
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    // The viewport and scissor are baked from the extent; this holds because the window cannot be
    // resized.
    const VkViewport viewport{0, 0, float(extent.width), float(extent.height), 0, 1};
    const VkRect2D scissor{{0, 0}, extent};
    VkPipelineViewportStateCreateInfo viewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewportState.viewportCount = 1;
    viewportState.pViewports = &viewport;
    viewportState.scissorCount = 1;
    viewportState.pScissors = &scissor;
    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // With no culling, triangle winding does not matter.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState blendAttachment{};
    // All four channels are written. Blending stays off from zero-initialisation.
    blendAttachment.colorWriteMask = 0xf;
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = 1;
    blend.pAttachments = &blendAttachment;
    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.layout = pipelineLayout;
    info.renderPass = renderPass;
    Check(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline), "pipeline");
    // The modules are only needed while the pipeline is created, so they are freed at once.
    vkDestroyShaderModule(device, vertex, nullptr);
    vkDestroyShaderModule(device, fragment, nullptr);
  }

  void MakeFrameObjects() {
    // Framebuffers follow swapViews order, so framebuffers[index] matches the image index returned
    // by acquire.
    for (VkImageView view : swapViews) {
      VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
      info.renderPass = renderPass;
      info.attachmentCount = 1;
      info.pAttachments = &view;
      info.width = extent.width;
      info.height = extent.height;
      info.layers = 1;
      VkFramebuffer framebuffer = VK_NULL_HANDLE;
      Check(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "vkCreateFramebuffer");
      framebuffers.push_back(framebuffer);
    }
    VkSemaphoreCreateInfo semaphoreInfo{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    // A single pair of semaphores is enough because every Frame waits for the queue to go idle
    // before the next acquire.
    Check(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &acquired), "vkCreateSemaphore");
    Check(vkCreateSemaphore(device, &semaphoreInfo, nullptr, &rendered), "vkCreateSemaphore");
    VkFenceCreateInfo fenceInfo{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    Check(vkCreateFence(device, &fenceInfo, nullptr, &fence), "vkCreateFence");
  }

  GLFWwindow* window = nullptr;
  VkInstance instance = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  uint32_t family = 0;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  VkSurfaceFormatKHR format{};
  VkExtent2D extent{};
  std::vector<VkImage> swapImages;
  std::vector<VkImageView> swapViews;
  std::vector<VkFramebuffer> framebuffers;
  VkImage texture = VK_NULL_HANDLE;
  VkDeviceMemory textureMemory = VK_NULL_HANDLE;
  VkImageView textureView = VK_NULL_HANDLE;
  VkSampler sampler = VK_NULL_HANDLE;
  VkRenderPass renderPass = VK_NULL_HANDLE;
  VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  VkDescriptorSet set = VK_NULL_HANDLE;
  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  VkSemaphore acquired = VK_NULL_HANDLE;
  VkSemaphore rendered = VK_NULL_HANDLE;
  VkFence fence = VK_NULL_HANDLE;
};

// Global because a benchmark function receives only State. main points it at the live Floor during
// the run and clears it before Floor is destroyed.
Floor* floorProgram = nullptr;
// Overwritten by every BM_FloorFrame call. The library may call it several times, so main prints
// the last call's values.
double frameSeconds = 0;
double frameCpuSeconds = 0;

// CLOCK_PROCESS_CPUTIME_ID adds up every thread of the process, driver threads included.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_FloorFrame(benchmark::State& state) {
  // Three untimed frames per call let the first acquires and pipeline use settle before timing.
  for (int k = 0; k < 3; ++k) floorProgram->Frame();
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuSeconds();
  for (auto _ : state) floorProgram->Frame();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Clamping to at least one avoids a division by zero.
  const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  frameSeconds = seconds / n;
  frameCpuSeconds = (ProcessCpuSeconds() - cpuStart) / n;
}

} // namespace

int main(int argc, char** argv) {
  // "--first-frame --startup-since=<ns>": start, present one frame, print the
  // milliseconds since the steady clock read <ns> (the parent's start of this
  // process) as "first frame ms <value>" and the peak resident memory so far
  // as "peak MiB <value>", end.
  bool firstFrameOnly = false;
  long long since = -1;
  std::vector<char*> args;
  // This program's own flags are removed. Only the remaining arguments, argv[0] included, go to
  // benchmark::Initialize.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--first-frame")
      firstFrameOnly = true;
    else if (arg == "--srgb")
      srgb = true;
    else if (arg.rfind("--startup-since=", 0) == 0)
      since = std::atoll(arg.c_str() + 16);
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());
  // Initialize consumes the library's flags and may lower count.
  benchmark::Initialize(&count, args.data());
  try {
    Floor floor;
    if (firstFrameOnly) {
      // Frame returns only after the present and an idle queue, the same point the probe library
      // times in other programs.
      floor.Frame();
      // The parent's value must come from the same steady clock for the difference to mean
      // anything.
      const long long now =
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB.
      std::printf("first frame ms %.3f\npeak MiB %.1f\n", double(now - since) / 1e6, double(usage.ru_maxrss) / 1024);
      return 0;
    }
    floorProgram = &floor;
    benchmark::AddCustomContext("present mode", floor.presentModeName);
    benchmark::RegisterBenchmark("Floor/TexturedQuadFrame_1400x800", BM_FloorFrame)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RunSpecifiedBenchmarks();
    // Cleared before the try block ends and floor is destroyed, so the global never points at a
    // destroyed object.
    floorProgram = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floor program: %s\n", e.what());
    return 1;
  }
  // Printed after the benchmark table. Both values stay 0 if the benchmark did not run, for
  // example when a filter excluded it.
  std::printf("floor frame ms %.4f\n", frameSeconds * 1e3);
  std::printf("floor frame cpu ms %.4f\n", frameCpuSeconds * 1e3);
  benchmark::Shutdown();
  return 0;
}
