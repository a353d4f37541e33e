/*
 * Words an option's values and its typed form from its row in kOptions, so a changed limit reaches
 * the error messages and the help alike. Limits are held in milliseconds and pass through
 * SecondsText to be shown.
 */
#include "platform/options/option_table.h"

namespace platform::options {

std::string SecondsText(std::uint32_t ms) {
  std::string text = std::to_string(ms / 1000);
  if (const std::uint32_t rest = ms % 1000; rest != 0) {
    // Adding 1000 keeps the leading zeros: 5 gives "1005", then "005". Trailing zeros go next, 500
    // ending as "5"; since `rest` is not zero, a digit is left.
    std::string fraction = std::to_string(1000 + rest).substr(1);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += "." + fraction;
  }
  return text;
}

std::string ValueRange(const Option& option, bool marked) {
  const std::string mark = marked ? "`" : "";
  if (option.value == OptionValue::kSeconds || option.value == OptionValue::kSecondsOrNone)
    return "from " + SecondsText(kShortestMs) + " to " + SecondsText(option.longest_ms);
  if (option.value != OptionValue::kDevice) return {};
  std::string shown, words, numbers;
  const auto add = [](std::string& list, std::string_view name) {
    list += (list.empty() ? "" : ", ") + std::string(name);
  };
  // Sorts the names into three lists, keeping the table's order; front() needs a name that is not
  // empty.
  for (const pc::SoundDeviceName& device : pc::kSoundDeviceNames) {
    if (device.shown)
      add(shown, mark + std::string(device.name) + mark);
    else if (device.name.front() >= '0' && device.name.front() <= '9')
      add(numbers, device.name);
    else
      add(words, mark + std::string(device.name) + mark);
  }
  // "a, b, c" becomes "a, b or c"; a single name has no comma and stays.
  const std::size_t last = shown.rfind(", ");
  if (last != std::string::npos) shown.replace(last, 2, " or ");
  return shown + " (also " + words + ", and the module's numbers " + numbers + ")";
}

std::string OptionForm(const Option& option) {
  const std::string value(ValueName(option));
  if (option.value == OptionValue::kNone) return std::string(option.name);
  if (option.value == OptionValue::kSecondsOrNone)
    return std::string(option.name) + "[=" + value + "]";
  return std::string(option.name) + "=" + value;
}

}  // namespace platform::options
