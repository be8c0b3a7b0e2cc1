/*
 * Wraps ICU's converters. Each call opens a fresh converter by name, owned by a unique_ptr whose
 * deleter closes it, so every return path releases it. Decoding converts into a buffer sized from
 * the input and retries once at the size ICU reports. Encoding first asks ICU for the size with a
 * null buffer, then converts.
 */
#include "platform/charset/icu_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace charset {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  // On failure the answer is null, and any converter ICU handed back is still closed as
  // `converter` goes out of scope.
  Converter converter(ucnv_open(name, &error));
  return U_FAILURE(error) ? nullptr : std::move(converter);
}

}  // namespace

std::optional<std::u16string> DecodeBytes(const char* converterName, std::string_view bytes, bool strict) {
  Converter converter = Open(converterName);
  if (converter == nullptr) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  if (strict) {
    // STOP makes the first unconvertible sequence end the conversion with an error, which the
    // U_FAILURE check below turns into nullopt.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    if (U_FAILURE(error)) return std::nullopt;
  }
  // A byte gives at most one unit in the code pages the device has, so the
  // first try fits; a table that maps to more is converted again.
  std::u16string text(bytes.size() + 1, u'\0');
  const auto convert = [&] {
    return ucnv_toUChars(converter.get(),
                         text.data(),
                         static_cast<int32_t>(text.size()),
                         bytes.data(),
                         static_cast<int32_t>(bytes.size()),
                         &error);
  };
  int32_t units = convert();
  if (error == U_BUFFER_OVERFLOW_ERROR) {
    text.assign(static_cast<size_t>(units) + 1, u'\0');
    // The error is reset because ICU calls do nothing when given a code that already fails; units,
    // the length ICU reported, plus one sizes the new buffer.
    error = U_ZERO_ERROR;
    units = convert();
  }
  if (U_FAILURE(error)) return std::nullopt;
  // Trims to the units written, dropping the terminator and any unused room.
  text.resize(static_cast<size_t>(units));
  return text;
}

std::optional<std::string> EncodeText(const char* converterName, std::u16string_view text) {
  Converter converter = Open(converterName);
  if (converter == nullptr) return std::nullopt;
  UErrorCode error = U_ZERO_ERROR;
  const int32_t needed =
      ucnv_fromUChars(converter.get(), nullptr, 0, text.data(), static_cast<int32_t>(text.size()), &error);
  // The null, zero-size query reports U_BUFFER_OVERFLOW_ERROR along with the needed length, so
  // that code is expected here; any other failure ends the call.
  if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return std::nullopt;
  std::string bytes(static_cast<size_t>(needed) + 1, '\0');
  // Reset for the same reason as in DecodeBytes: the overflow code left by the query would make
  // the next call do nothing.
  error = U_ZERO_ERROR;
  const int32_t written = ucnv_fromUChars(converter.get(),
                                          bytes.data(),
                                          static_cast<int32_t>(bytes.size()),
                                          text.data(),
                                          static_cast<int32_t>(text.size()),
                                          &error);
  if (U_FAILURE(error)) return std::nullopt;
  bytes.resize(static_cast<size_t>(written));
  return bytes;
}

}  // namespace charset
