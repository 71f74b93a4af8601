// Fixed texts of the model data reader and the FBX conversion.
#pragma once

namespace zel::messages::model {
// "Model '<name>' could not be read: <reason>"
inline constexpr const char* corruptPrefix = "Model '";
inline constexpr const char* corruptMiddle = "' could not be read: ";
inline constexpr const char* truncatedHeader = "the data ends inside the header.";
inline constexpr const char* meshCountTooLarge = "its mesh count does not fit the data.";
inline constexpr const char* recordPastEnd = "a mesh record runs past the end of the data.";
inline constexpr const char* indexPastVertices = "an index is past its mesh's vertices.";
inline constexpr const char* streamFailed = "the stream could not be read.";
// "Model '<name>' is not a readable FBX file: <importer's reason>"
inline constexpr const char* fbxPrefix = "Model '";
inline constexpr const char* fbxMiddle = "' is not a readable FBX file: ";
inline constexpr const char* fbxEmpty = "the data is empty.";
inline constexpr const char* fbxFacePastVertices = "a face points past its mesh's vertices.";
} // namespace zel::messages::model
