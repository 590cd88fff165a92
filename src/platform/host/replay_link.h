// A recorded game as a link to the page: its fragment (after the #, which a browser never sends to the
// server) holds the recording, so the link alone carries the game:
//
//   PAGE#replay=1.DATA
//
// 1 is the recording format's version ("zelmor-replay 1"). DATA is URL-safe base64 without padding of the
// recording's text compressed by raw deflate, followed by the CRC-32 of those compressed bytes (4 bytes,
// most significant first). The page makes and reads the same links (zelmor-share.js, with the browser's
// deflate streams): the recording in a link is the file's text byte for byte, whoever made it.
//
// The check makes a damaged link certain to be refused: every change of up to 32 bits in a row (a
// character changed or lost) changes the CRC, a cut tail leaves a CRC that does not fit, and the base64
// must be the one way of writing those bytes (no loose bits in its last character).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host/replay_file.h"

namespace zelmor {

// The page's address a link points to when none is given: where `tools/web serve` serves it.
inline constexpr std::string_view kDefaultPageAddress = "http://127.0.0.1:8080/";

// The link of a recording's text.
std::string ReplayLink(std::string_view recording, std::string_view pageAddress = kDefaultPageAddress);

// Whether `text` (blanks around it aside) is a link: an address with a #replay= fragment, or the
// fragment alone.
bool IsReplayLink(std::string_view text);

// The recording a link carries. On a damaged link, one of a newer program's or one that is no link,
// returns nothing and sets `error` to why ("the link is damaged: ...").
std::optional<std::string> RecordingFromLink(std::string_view link, std::string& error);

// --replay's argument: a link, or a file that holds a recording or a link. On failure `error` names
// what could not be read and why ("FILE: line N: ...", "the link is damaged: ...").
bool LoadReplay(const std::string& fileOrLink, Replay& replay, std::string& error);

}  // namespace zelmor
