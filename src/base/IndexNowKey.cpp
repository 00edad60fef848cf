#include "base/IndexNowKey.h"

namespace {

constexpr std::string_view kKeyAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-";

bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

}  // namespace

bool IsIndexNowKey(std::string_view key) {
  if (key.size() < kIndexNowKeyMinLength || key.size() > kIndexNowKeyMaxLength) return false;
  for (char c : key) {
    if (!IsKeyCharacter(c)) return false;
  }
  return true;
}

Text IndexNowKeyFromRandom(std::span<const unsigned char> random) {
  // 63 characters: bytes of 252 and above would make the first ones likelier.
  constexpr unsigned kUsable = 256 - 256 % kKeyAlphabet.size();
  Text key;
  for (unsigned char b : random) {
    if (b >= kUsable) continue;
    key.push_back(kKeyAlphabet[b % kKeyAlphabet.size()]);
    if (key.size() == kIndexNowGeneratedKeyLength) return key;
  }
  return {};
}

bool KeyFileHoldsKey(std::string_view file, std::string_view key) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (file.substr(0, kBom.size()) == kBom) file.remove_prefix(kBom.size());
  while (!file.empty() && IsSpace(file.front())) file.remove_prefix(1);
  while (!file.empty() && IsSpace(file.back())) file.remove_suffix(1);
  return !key.empty() && file == key;
}
