// Render pass creation (see RenderPass.h).
#include "Engine/vulkan/RenderPass.h"

#include "Engine/core/Log.h"
#include "Engine/vulkan/Image.h"
#include "Engine/vulkan/detail/Messages.h"
#include "Engine/vulkan/VulkanContext.h"

namespace zel {

void CreateRenderPass(VkRenderPass* out, int colourLoadOp, int depthLoadOp, bool depthOnly, bool finalShaderRead) {
  const VkImageLayout colourFinal =
      finalShaderRead ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  VkAttachmentDescription attachments[2]{};
  attachments[0].format = vkContext.mainWindow ? vkContext.mainWindow->format : VK_FORMAT_B8G8R8A8_SRGB;
  attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
  attachments[0].loadOp = colourLoadOp ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
  attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[0].initialLayout = colourLoadOp ? VK_IMAGE_LAYOUT_UNDEFINED : colourFinal;
  attachments[0].finalLayout = colourFinal;

  attachments[1].format = FindDepthFormat(true);
  attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
  const VkAttachmentLoadOp depthLoad = depthLoadOp == 2   ? VK_ATTACHMENT_LOAD_OP_DONT_CARE
                                       : depthLoadOp != 0 ? VK_ATTACHMENT_LOAD_OP_CLEAR
                                                          : VK_ATTACHMENT_LOAD_OP_LOAD;
  attachments[1].loadOp = depthLoad;
  attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[1].stencilLoadOp = depthLoadOp == 2 ? VK_ATTACHMENT_LOAD_OP_DONT_CARE : VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[1].initialLayout =
      depthLoadOp ? VK_IMAGE_LAYOUT_UNDEFINED : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
  attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

  VkAttachmentReference colourRef{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkAttachmentReference depthRef{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpasses[2]{};
  uint32_t subpassCount = 0;
  // The depth-only subpass's one colour slot is unused: the fragment stages
  // still run (their discards decide the depth) and their colour goes nowhere.
  VkAttachmentReference unusedRef{VK_ATTACHMENT_UNUSED, VK_IMAGE_LAYOUT_UNDEFINED};
  if (depthOnly) {
    subpasses[subpassCount].pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpasses[subpassCount].colorAttachmentCount = 1;
    subpasses[subpassCount].pColorAttachments = &unusedRef;
    subpasses[subpassCount].pDepthStencilAttachment = &depthRef;
    ++subpassCount;
  }
  subpasses[subpassCount].pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpasses[subpassCount].colorAttachmentCount = 1;
  subpasses[subpassCount].pColorAttachments = &colourRef;
  subpasses[subpassCount].pDepthStencilAttachment = &depthRef;
  ++subpassCount;

  // Passes follow each other on the same attachments within one command
  // buffer (a camera's 3D and UI passes, several cameras on one target), and a
  // blit image is sampled right after the pass that drew it: the incoming
  // dependency orders this pass's attachment access (and the depth
  // attachment's layout transition) after the previous pass's writes, the
  // outgoing one makes the colour visible to fragment shaders.
  constexpr VkPipelineStageFlags attachmentStages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                                     VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                                     VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
  constexpr VkAccessFlags attachmentWrites =
      VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  constexpr VkAccessFlags attachmentAccess = attachmentWrites | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                                             VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT;
  VkSubpassDependency dependencies[3] = {};
  dependencies[0].srcSubpass = VK_SUBPASS_EXTERNAL;
  dependencies[0].dstSubpass = 0;
  dependencies[0].srcStageMask = attachmentStages;
  dependencies[0].dstStageMask = attachmentStages;
  dependencies[0].srcAccessMask = attachmentWrites;
  dependencies[0].dstAccessMask = attachmentAccess;
  dependencies[1].srcSubpass = subpassCount - 1;
  dependencies[1].dstSubpass = VK_SUBPASS_EXTERNAL;
  dependencies[1].srcStageMask = attachmentStages;
  dependencies[1].dstStageMask = attachmentStages | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
  dependencies[1].srcAccessMask = attachmentWrites;
  dependencies[1].dstAccessMask = attachmentAccess | VK_ACCESS_SHADER_READ_BIT;

  // The colour subpass's depth tests read what the depth-only subpass wrote.
  constexpr VkPipelineStageFlags depthStages =
      VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
  dependencies[2].srcSubpass = 0;
  dependencies[2].dstSubpass = 1;
  dependencies[2].srcStageMask = depthStages;
  dependencies[2].dstStageMask = depthStages;
  dependencies[2].srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  dependencies[2].dstAccessMask =
      VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  dependencies[2].dependencyFlags = VK_DEPENDENCY_BY_REGION_BIT;

  VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
  info.attachmentCount = 2;
  info.pAttachments = attachments;
  info.subpassCount = subpassCount;
  info.pSubpasses = subpasses;
  info.dependencyCount = depthOnly ? 3 : 2;
  info.pDependencies = dependencies;
  if (vkCreateRenderPass(vkContext.device, &info, nullptr, out) != VK_SUCCESS) PrintError(messages::vulkan::renderPassFailed);
}

} // namespace zel
