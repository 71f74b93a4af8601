// Fixed texts of meshes, materials, push constants, renderers, blitting, the
// text layout and the font renderer.
#pragma once

namespace zel::messages::render {

// Meshes
inline constexpr const char* verticesCountZero = "Vertices count of 0 not acceptable.";
inline constexpr const char* verticesCountZeroWithData =
    "Vertices count of 0 while vertex data is not nullptr not acceptable.";
inline constexpr const char* indicesCountZero = "Indices count of 0 not acceptable.";
inline constexpr const char* applyContext = "Mesh->Apply()";
inline constexpr const char* boundsWithoutData =
    "Could not calculate bounds on mesh that doesn't keep data in system memory.  Call this before Mesh.Apply()";
inline constexpr const char* boundsWithoutPosition =
    "Couldn't calculate bounds of custom vertex structure (no POSITION_0).";
inline constexpr const char* copyWithoutData =
    "Could not use copy constructor with mesh that doesn't keep mesh data in system memory.";
inline constexpr const char* assignWithoutData =
    "Could not use operator= with mesh that doesn't keep data in system memory.";
// "Mesh index <i> is <value>, past the last of its <count> vertices; the mesh was not uploaded."
inline constexpr const char* indexPastVerticesPrefix = "Mesh index ";
inline constexpr const char* indexPastVerticesMiddle = " is ";
inline constexpr const char* indexPastVerticesCount = ", past the last of its ";
inline constexpr const char* indexPastVerticesSuffix = " vertices; the mesh was not uploaded.";

// Mesh conversion and index generation
inline constexpr const char* toVertexStructureUnsafe =
    "Mesh::ToVertexStructure() is currently very unsafe due to VertexStructure.Stride() being untrustworthy because "
    "padding exists";
inline constexpr const char* toVertexStructureWithoutData =
    "Could not Mesh::ToVertexStructure, target mesh does not keep data in system memory.";
inline constexpr const char* calcIndicesStride =
    "Mesh::CalcIndices() requires the vertex structure stride to be at least 12 bytes.";
// Our own: "<context> index <k> is <value>, past the last of its <count> vertices."
inline constexpr const char* calcIndicesContext = "Mesh::CalcIndices()";
inline constexpr const char* toVertexStructureContext = "Mesh::ToVertexStructure()";
inline constexpr const char* conversionIndexPrefix = " index ";
inline constexpr const char* conversionIndexSuffix = " vertices.";
// "Mesh::ToVertexStructure() needs <step> bytes per source vertex, but the mesh's stride is <stride>."
inline constexpr const char* toVertexStructureStepPrefix = "Mesh::ToVertexStructure() needs ";
inline constexpr const char* toVertexStructureStepMiddle = " bytes per source vertex, but the mesh's stride is ";
inline constexpr const char* toVertexStructureStepSuffix = ".";

// Vertex attribute readers
inline constexpr const char* getVerticesWithoutData =
    "Could not retrieve Vertex Data Array from mesh. not stored in system memory.";
inline constexpr const char* getVerticesCustom = "tried to Mesh.GetVertices() customVert -> defVert";
inline constexpr const char* getPositionsWithoutData =
    "Could not GetPositions from mesh that doesn't keep data in system memory.";
inline constexpr const char* getUvsWithoutData = "Could not GetUvs from mesh that doesn't keep data in system memory.";
inline constexpr const char* getNormalsWithoutData =
    "Could not GetNormals from mesh that doesn't keep data in system memory.";
inline constexpr const char* extractWithoutData =
    "Cannot extract vertex attribute.  Mesh doesn't keep data in system memory.";
inline constexpr const char* extractStrideError = "vertex structure stride error.  quitting to avoid buffer overflow.";

// Materials
inline constexpr const char* unnamedMaterial = "unnamed Material";
inline constexpr const char* unnamed = "unnamed";
inline constexpr const char* nullPipelinePrefix = "pipeline was nullptr in constructor for Material '";
inline constexpr const char* nullPipelineSuffix = "'.";
inline constexpr const char* missingSuffix = "missing";
inline constexpr const char* missingShaderPipeline = ".engine/missing shader";
inline constexpr const char* errorPipeline = "errorMat";
inline constexpr const char* defaultPipeline = ".engine/color_sprite";
// "Material '<name>' created with <n> descripter sets.  Max is 32."
inline constexpr const char* tooManySetsPrefix = "Material '";
inline constexpr const char* tooManySetsMiddle = "' created with ";
inline constexpr const char* tooManySetsSuffix = " descripter sets.  Max is ";
inline constexpr const char* noTextureNamePrefix = "No texture found by the name of '";
inline constexpr const char* noTextureNameSuffix = "'.";
inline constexpr const char* noTextureBindingPrefix = "No texture found at binding point ";
inline constexpr const char* noTextureBindingSuffix = ".";
inline constexpr const char* bufferNotFoundPrefix = "buffer '";
inline constexpr const char* bufferNotFoundSuffix = "' not found.";
inline constexpr const char* noBufferPrefix = "No buffer by the name of '";
inline constexpr const char* noBufferSuffix = "' attached to material";

// Push constants
inline constexpr const char* pushOutOfBounds = "out of bounds write attempt to push constant '";
inline constexpr const char* pushSetMissingPrefix = "Tried to set value of push constant '";
inline constexpr const char* pushGetMissingPrefix = "Tried to retrieve value of push constant '";
inline constexpr const char* pushMissingSuffix = "', which doesn't exist.";

// Renderers
inline constexpr const char* uvOfScreenPoint = "Renderer2D::GetUVCoordOfScreenPoint() Needs to be rewritten!";

// Instance renderers
inline constexpr const char* instanceOverflow =
    "InstanceRenderer overflowed.  too many instances (reaching this limit is unrealistic, did something go wrong?)";
inline constexpr const char* instanceIndexOnStatic = "Cannot use [] operator on a static InstanceRenderer";
inline constexpr const char* instanceNoTransform =
    "InstanceRenderer cannot accept a Material without the ZelTransform buffer.";
// "InstanceRenderer: instance <i> is out of range (<n> instances)."
inline constexpr const char* instanceOutOfRangePrefix = "InstanceRenderer: instance ";
inline constexpr const char* instanceOutOfRangeMiddle = " is out of range (";
inline constexpr const char* instanceOutOfRangeSuffix = " instances).";
// "InstanceRenderer: cannot remove instances <first> to <last> of <n>."
inline constexpr const char* instanceRemovePrefix = "InstanceRenderer: cannot remove instances ";
inline constexpr const char* instanceRemoveMiddle = " to ";
inline constexpr const char* instanceRemoveOf = " of ";
inline constexpr const char* instanceRemoveSuffix = ".";
// "AddInstancedArrayBuffer() failed, maximum of + '7' Instanced Array Buffers exceeded."
inline constexpr const char* arrayBufferMaxPrefix = "AddInstancedArrayBuffer() failed, maximum of + '";
inline constexpr const char* arrayBufferMaxSuffix = "' Instanced Array Buffers exceeded.";
inline constexpr const char* arrayBufferNullMaterial = "AddInstancedArrayBuffer() failed, material was null.";
// "AddInstancedArrayBuffer() failed, as attached material '<m>' does not contain buffer '<b>'."
inline constexpr const char* arrayBufferMissingPrefix = "AddInstancedArrayBuffer() failed, as attached material '";
inline constexpr const char* arrayBufferMissingMiddle = "' does not contain buffer '";
inline constexpr const char* arrayBufferMissingSuffix = "'.";
// "AddInstancedArrayBuffer() failed, an Instanced Array Buffer has already been added which belongs to set '<s>'.  All Instanced Array Buffers must belong to the same set."
inline constexpr const char* arrayBufferSetPrefix =
    "AddInstancedArrayBuffer() failed, an Instanced Array Buffer has already been added which belongs to set '";
inline constexpr const char* arrayBufferSetSuffix = "'.  All Instanced Array Buffers must belong to the same set.";
// "GetInstancedArrayBuffer() failed, no buffer by name '<b>'."
inline constexpr const char* arrayBufferNotFoundPrefix = "GetInstancedArrayBuffer() failed, no buffer by name '";
inline constexpr const char* arrayBufferNotFoundSuffix = "'.";
inline constexpr const char* arrayHandleInvalid = "InstancedArrayBufferHandle::Set() failed, the handle names no buffer.";

// Batch renderers
inline constexpr const char* batchMeshWithoutData =
    "BatchRenderer->AddMesh() : tried to add a mesh which is marked to not keep data in system memory.";

// Tile renderers
inline constexpr const char* tileRendererNot3D =
    "TileRenderer can only be added to Object3D, Object2D will probably be renamed to UIObject";
// "TileRenderer::SetTiles() refused a <w> x <h> grid with index width code <c>; the codes are 0 (8-bit), 1 (16-bit) and 2 (32-bit)."
inline constexpr const char* tileSetRefusedPrefix = "TileRenderer::SetTiles() refused a ";
inline constexpr const char* tileSetRefusedBy = " x ";
inline constexpr const char* tileSetRefusedCode = " grid with index width code ";
inline constexpr const char* tileSetRefusedSuffix = "; the codes are 0 (8-bit), 1 (16-bit) and 2 (32-bit).";

// Render textures
inline constexpr const char* renderTextureDepthFailed = "Failed to create depth Image for RenderTexture";
inline constexpr const char* renderTextureColourFailed = "Failed to create Image for RenderTexture";
inline constexpr const char* renderTextureFramebufferFailed = "Failed to create framebuffer for render texture.";
inline constexpr const char* renderTextureNoTarget =
    "RenderTexture cannot take a camera: it needs both colour and depth images (and a device).";


// Blitting
inline constexpr const char* unsuitableStart = "Camera Blit Material '";
inline constexpr const char* lacksBlit = "' is not a suitable blit material.  It lacks the ZEL_BLIT buffer.";
inline constexpr const char* lacksSampler = "' is not a suitable blit material.  It lacks the ZEL_BLIT_SAMPLER sampler.";
inline constexpr const char* tooManyInstances = "Blitting::Init(): 2+ instances not supported yet.";

// Text
inline constexpr const char* fontPipeline = "font";
inline constexpr const char* atlasSampler = "mainTex";
// Our own: UpdateMesh is only defined on an attached component.
inline constexpr const char* updateDetached = "FontRenderer::UpdateMesh called on a component that is not attached.";

inline constexpr const char* instanceBoundsNotCalculated =
    "Could not draw bounds of instance renderer as it's set to not calculate bounds.";

} // namespace zel::messages::render
