// Reads the validator's error list with nlohmann/json: the answer is JSON, and a
// hand-made scan would get escapes and nesting wrong.
#include "ui/ErrorListText.h"

#include <nlohmann/json.hpp>

std::optional<std::string> ErrorListMessages(std::string_view utf8) {
  // Parsed without exceptions: anything that is not JSON comes back discarded.
  const nlohmann::json list = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr, false);
  if (list.is_discarded() || !list.is_array() || list.empty()) return std::nullopt;
  std::string lines;
  for (const nlohmann::json& error : list) {
    if (!error.is_object()) return std::nullopt;
    const auto message = error.find("message");
    if (message == error.end() || !message->is_string()) return std::nullopt;
    if (!lines.empty()) lines.append("\r\n");
    lines.append(message->get_ref<const std::string&>());
  }
  return lines;
}
