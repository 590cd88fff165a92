/*
 * Packs the text of a recorded game into a link and unpacks it again, and loads a replay from a
 * link, a recording file or a file that holds a link. Packing deflates the text, appends a CRC-32
 * of the compressed bytes and encodes both in base64; unpacking undoes these steps in reverse and
 * checks each one. The two directions share the constants and the alphabet below, so they must
 * change together. Expected failures come back as an empty optional or false with a message in
 * `error`, which the callers prefix with the source's name.
 */
#include "platform/host/replay_link.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/host/input_journal.h"
#include "platform/host/program.h"
#include "platform/host/utf8_path.h"
#include "platform/host/whole_file.h"

namespace zelmor {

namespace {

constexpr std::string_view kFragment = "replay=";
// A recording longer than this is not a recording of this game (as a recording file's limit).
constexpr std::size_t kMaxRecordingBytes = 256 << 20;
// What --replay and --share read: a recording, or a link saved in a file.
constexpr std::size_t kMaxReplayFileBytes = 256 << 20;
constexpr std::size_t kCheckBytes = 4;

// A character's place is its 6-bit value, and both directions use this one table. The last two, -
// and _, stand where ordinary base64 has + and /, so the data needs no escaping in a URL.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The result points into the caller's text, as does Fragment's, so that text must outlive it.
std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The fragment of a link (what follows its #), or the text itself when it is a fragment alone.
std::optional<std::string_view> Fragment(std::string_view text) {
  text = Trimmed(text);
  const std::size_t hash = text.find('#');
  if (hash != std::string_view::npos) text = text.substr(hash + 1);
  // substr clamps its length, so a text shorter than the prefix just compares unequal.
  if (text.substr(0, kFragment.size()) != kFragment) return std::nullopt;
  return text.substr(kFragment.size());
}

std::string Base64(const std::string& bytes) {
  std::string out;
  // This is 4/3 of the size rounded up: 1 byte gives 2 characters, 2 give 3, and 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Each byte goes through uint8_t because a signed char of 0x80 or more would spread its sign
    // over the higher bits.
    const uint32_t v = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                       (uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8) | static_cast<uint8_t>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(v >> shift) & 63];
  }
  const std::size_t left = bytes.size() - i;
  // One leftover byte fills 8 of the 12 bits in two characters, two bytes fill 16 of the 18 bits
  // in three. The unfilled low bits are zero, which FromBase64 insists on.
  if (left > 0) {
    uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (left == 2) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    if (left == 2) out += kBase64[(v >> 6) & 63];
  }
  return out;
}

// The bytes of URL-safe base64 without padding, written the one way those bytes are written: nothing
// on a character outside it, a length no bytes give, or loose bits set in the last character.
std::optional<std::string> FromBase64(std::string_view text, std::string& error) {
  // There is an entry for each byte value, and the uint8_t casts keep the index from going
  // negative.
  std::array<int, 256> value;
  value.fill(-1);
  for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kBase64[i])] = i;
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    const int v = value[static_cast<uint8_t>(c)];
    if (v < 0) {
      error = (c >= ' ' && c <= '~') ? std::string("\"") + c + "\" is no character of a link's data"
                                     : std::string("it holds a character that is no part of a link's data");
      return std::nullopt;
    }
    // Older bits drop off the top of the word without harm, since just the low `held` bits are
    // still wanted.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  // After whole bytes are taken, 0, 2, 4 or 6 bits remain. Six means a lone last character, as
  // with 5 characters (30 bits, 3 bytes, 6 left), which no byte count produces. Two or four are
  // padding and must be zero.
  if (held >= 6 || (bits & ((1u << held) - 1)) != 0) {
    error = "its end is cut off or a character changed";
    return std::nullopt;
  }
  return bytes;
}

uint32_t Crc32(std::string_view bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Deflated(std::string_view text) {
  z_stream stream{};
  // Raw deflate (no zlib header), as the browser's "deflate-raw" stream; the link's own check follows it.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the worst case under the settings just made, so it must follow
  // deflateInit2, and one Z_FINISH call below can write the whole stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The text of raw deflate data that must end where the data ends, at most kMaxRecordingBytes of it.
std::optional<std::string> Inflated(std::string_view data) {
  z_stream stream{};
  // The negative window size selects raw deflate and must match the one in Deflated.
  if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  int result = Z_OK;
  while (result == Z_OK) {
    // Leaving here keeps `result` at Z_OK, so data that reaches the limit without ending is
    // refused, not cut short.
    if (out.size() >= kMaxRecordingBytes) break;
    char chunk[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (result == Z_BUF_ERROR && stream.avail_in == 0) break;  // the data stops before its end
  }
  // Bytes left over after the stream's end also make the data invalid.
  const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

std::string ReplayLink(std::string_view recording, std::string_view pageAddress) {
  std::string data = Deflated(recording);
  const uint32_t check = Crc32(data);
  for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((check >> shift) & 0xFF);
  return std::string(pageAddress) + "#" + std::string(kFragment) + std::to_string(kReplayVersion) + "." + Base64(data);
}

bool IsReplayLink(std::string_view text) { return Fragment(text).has_value(); }

std::optional<std::string> RecordingFromLink(std::string_view link, std::string& error) {
  const std::optional<std::string_view> fragment = Fragment(link);
  const std::size_t dot = fragment ? fragment->find('.') : std::string_view::npos;
  uint64_t version = 0;
  // At most nine digits are accepted, so `version` cannot overflow. A text without a fragment has
  // no dot either and fails here too, which is why the loop may dereference `fragment`.
  bool numbered = dot != std::string_view::npos && dot > 0 && dot <= 9;
  for (std::size_t i = 0; numbered && i < dot; ++i) {
    const char c = (*fragment)[i];
    numbered = c >= '0' && c <= '9';
    version = version * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!numbered) {
    error = "not a link to a ZELMOR game: its part after # must be replay=VERSION.DATA";
    return std::nullopt;
  }
  // The version is compared before the data is decoded, so a link in another format is reported as
  // that and not as damaged.
  if (version != static_cast<uint64_t>(kReplayVersion)) {
    error = "the link holds a game recorded in format version " + std::to_string(version) +
            (version > static_cast<uint64_t>(kReplayVersion) ? ", by a newer ZELMOR" : "") +
            "; this program plays version " + std::to_string(kReplayVersion);
    return std::nullopt;
  }
  std::string why;
  std::optional<std::string> data = FromBase64(fragment->substr(dot + 1), why);
  // Besides the four check bytes there must be at least one compressed byte; this also keeps the
  // subtraction below from wrapping.
  if (data && data->size() <= kCheckBytes) {
    why = "its end is cut off";
    data.reset();
  }
  if (data) {
    const std::string_view compressed(data->data(), data->size() - kCheckBytes);
    uint32_t check = 0;
    // Rebuilds the number in the order ReplayLink wrote it: bytes 01 02 03 04 give 0x01020304.
    for (std::size_t i = 0; i < kCheckBytes; ++i) {
      check = (check << 8) | static_cast<uint8_t>((*data)[compressed.size() + i]);
    }
    if (check != Crc32(compressed)) {
      why = "its check does not match (a character changed, or its end is cut off)";
      data.reset();
    } else {
      std::optional<std::string> recording = Inflated(compressed);
      if (recording) return recording;
      why = "its data does not unpack";
    }
  }
  error = "the link is damaged: " + why;
  return std::nullopt;
}

namespace {

// A file that begins as a recording does (its version line, or a comment), not as a link: read line by
// line, never whole (a long recording).
bool IsRecordingFile(const std::string& path) {
  // With an error code, a path that cannot be examined gives false instead of an exception.
  std::error_code failure;
  if (path == "-" || !std::filesystem::is_regular_file(PathOf(path), failure)) return false;
  std::ifstream in(PathOf(path), std::ios::binary);
  char start[64] = {};
  in.read(start, sizeof start);
  std::string_view text(start, static_cast<std::size_t>(in.gcount()));
  // A start that is all blanks gives npos, which min turns into the view's size, leaving it empty.
  text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
  return text.starts_with("zelmor-replay") || (text.starts_with("#") && !text.starts_with("#replay="));
}

}  // namespace

bool LoadReplay(const std::string& fileOrLink, Replay& replay, std::string& error) {
  // The link test comes first so that a link is not looked up as a path.
  if (!IsReplayLink(fileOrLink) && IsRecordingFile(fileOrLink)) return LoadReplayFile(fileOrLink, replay, error);
  std::string text;
  std::string name = "the link";
  if (!IsReplayLink(fileOrLink)) {
    if (!ReadWholeFile(fileOrLink, kMaxReplayFileBytes, "the replay", text, error)) return false;
    name = fileOrLink;
  } else {
    text = fileOrLink;
  }
  // What was read from a file may itself be a link, so both ways in meet here, and after this
  // `text` is a plain recording.
  if (IsReplayLink(text)) {
    std::optional<std::string> recording = RecordingFromLink(text, error);
    if (!recording) {
      if (name != "the link") error = name + ": " + error;
      return false;
    }
    text = std::move(*recording);
    if (name != "the link") name += " (a link)";
  }
  std::optional<Replay> parsed = ParseReplay(text, error);
  if (!parsed) {
    error = name + ": " + error;
    return false;
  }
  // On this path the caller's replay stays unchanged until parsing has succeeded.
  replay = std::move(*parsed);
  return true;
}

// Returns 0 after printing the link, or 2 after a message on stderr, so standard output carries
// nothing but the link.
int RunShare(int argc, char** argv) {
  std::string file, page(kDefaultPageAddress);
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if ((option == "--share" || option == "--page") && (i + 1 >= argc || argv[i + 1][0] == '\0')) {
      std::fprintf(stderr, "zelmor: %s needs %s (zelmor --help lists the options)\n", option.c_str(),
                   option == "--share" ? "a recording" : "the page's address");
      return 2;
    }
    if (option == "--share") {
      file = argv[++i];
    } else if (option == "--page") {
      page = argv[++i];
    } else {
      std::fprintf(stderr, "zelmor: --share takes only --page ADDRESS, not %s (zelmor --help lists the options)\n",
                   option.c_str());
      return 2;
    }
  }
  std::string text, error;
  if (!ReadWholeFile(file, kMaxReplayFileBytes, "the replay", text, error)) {
    std::fprintf(stderr, "zelmor: %s\n", error.c_str());
    return 2;
  }
  std::string recording = text;
  // A saved link is unpacked and packed again, which lets --page move it to another address.
  if (IsReplayLink(text)) {
    std::optional<std::string> carried = RecordingFromLink(text, error);
    if (!carried) {
      std::fprintf(stderr, "zelmor: %s: %s\n", file.c_str(), error.c_str());
      return 2;
    }
    recording = std::move(*carried);
  }
  // Only a recording that replays is worth a link.
  if (!ParseReplay(recording, error)) {
    std::fprintf(stderr, "zelmor: %s: %s\n", file.c_str(), error.c_str());
    return 2;
  }
  std::puts(ReplayLink(recording, page).c_str());
  return 0;
}

}  // namespace zelmor
