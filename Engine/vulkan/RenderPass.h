// Render passes of one colour and one depth attachment, the form of every
// window and camera pass.
#pragma once

#include <vulkan/vulkan.h>

namespace zel {

// colourLoadOp: 0 load, 1 clear. depthLoadOp (depth and stencil): 0 load,
// 1 clear, 2 neither (they start undefined). depthOnly adds a depth-only
// first subpass; finalShaderRead ends the colour image in the shader-read
// layout (render textures) instead of the present layout.
void CreateRenderPass(VkRenderPass* out, int colourLoadOp, int depthLoadOp, bool depthOnly, bool finalShaderRead);

} // namespace zel
