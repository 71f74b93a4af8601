// Message texts of the UI layer: the layout parser and builder, the event
// listener and the nine-slice button.
#pragma once

namespace zel::messages::ui {

// Layout parser: "UI Parse Failure at line (<n>): <reason>".
inline constexpr const char* parseLinePrefix = "UI Parse Failure at line (";
inline constexpr const char* parseLineMiddle = "): ";
inline constexpr const char* unexpectedColon = "unexpected ':'.";
inline constexpr const char* blankKey = "left of ':' blank.";
inline constexpr const char* openingNeverClosed = "opening '[' never closed.";
// "object '<text>' has no name.  ex. '[panel: myPanel]{' ."
inline constexpr const char* noNamePrefix = "object '";
inline constexpr const char* noNameSuffix = "' has no name.  ex. '[panel: myPanel]{' .";
inline constexpr const char* valuesWithoutElement = "reading value(s) into element which is null.";
inline constexpr const char* valuesWithoutKey = "value(s) given before any key of the element.";

// Layout builder.
inline constexpr const char* noCanvas = "UI::LoadFromString() failed due to parentCanvas being nullptr and "
                                        "Zel::mainCamera being nullptr, no parent canvas could be selected.";
inline constexpr const char* noCanvasParser = "no canvas parser yet!!";
// "UI Parse Failure: failed to parse string to float '<value>'."
inline constexpr const char* floatPrefix = "UI Parse Failure: failed to parse string to float '";
inline constexpr const char* quoteEnd = "'.";
// "UI Parse Failure at value '<key>' not enough params. <given> given, <needed> needed."
inline constexpr const char* paramsPrefix = "UI Parse Failure at value '";
inline constexpr const char* paramsMiddle = "' not enough params. ";
inline constexpr const char* paramsGiven = " given, ";
inline constexpr const char* paramsNeeded = " needed.";
inline constexpr const char* invalidAnchor = "UI Parse Failure: invalid value for anchor '";
inline constexpr const char* invalidImageFilter = "UI Parse Failure: invalid value for imageFilter '";
// "UI Parse Failure: panel name '<name>' is duplicate."
inline constexpr const char* duplicatePrefix = "UI Parse Failure: panel name '";
inline constexpr const char* duplicateSuffix = "' is duplicate.";

// Event listener and button.
inline constexpr const char* listenerOn3D = "cannot add UIEventListener to Object3D.";
inline constexpr const char* buttonOn3D = "Adding ui::Button component to a 3d object is not allowed.";

} // namespace zel::messages::ui
