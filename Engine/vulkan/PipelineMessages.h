// Message texts of pipeline creation, the pipeline registry and shader loading.
#pragma once

namespace zel::pipeline_messages {

// Reported whole, with nothing appended.
inline constexpr const char* computeAmbiguous = "Error creating pipeline. vertex and/or fragment module present "
                                                "alongside compute module.  pipeline type ambiguous.";
// Followed by the stage that lacks a module ("vertex" or "fragment") and "'.".
inline constexpr const char* stageMissing = "Error creating pipeline. no usable shader module for stage '";
// Followed by the block name and the rest below.
inline constexpr const char* storageRefused = "Error creating pipeline. storage block '";
// Closes the sentence begun by storageRefused and the block name.
inline constexpr const char* storageRefusedEnd = "' is not supported: materials bind uniform buffers only, "
                                                 "declare it as a uniform block.";
// Each of these four texts is reported as it stands, with nothing appended.
inline constexpr const char* setLayoutFailed = "Failed to create descriptor set layout";
inline constexpr const char* setsFailed = "Failed to make descriptor sets";
inline constexpr const char* layoutFailed = "Failed to create pipeline layout";
inline constexpr const char* pipelineFailed = "Could not create graphics pipeline";
inline constexpr const char* noVertexShader = "Unable to determine vertex shader.";
// Reported whenever a vertex structure contains a _null attribute.
inline constexpr const char* nullAttribute = "Custom Vertex Structure had a vertex attribute '_null'.  This code "
                                             "should never be reached so if you're reading this YOU FUCKED UP";

// Registry.
inline constexpr const char* missingShaderName = ".engine/missing shader";
// nameTaken, the taken name, nameTakenMiddle and a suggested name read as one sentence.
inline constexpr const char* nameTaken = "Failed to add Pipeline, there is already a pipeline named '";
inline constexpr const char* nameTakenMiddle = "', please come up with a unique name.. like '";
// Followed by the requested name.
inline constexpr const char* notFound = "No pipeline found by the name '";
// shaderBroken, the shader name, shaderBrokenMiddle and the pipeline name read as one message.
inline constexpr const char* shaderBroken = "shader '";
inline constexpr const char* shaderBrokenMiddle = "' is missing or broken! failed to create pipeline '";

} // namespace zel::pipeline_messages
