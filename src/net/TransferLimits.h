#pragma once

namespace gavelry {

// How long a transfer may take. A peer that stops sending or reading is
// cut off after lowSpeedSeconds below lowSpeedBytes a second; a reply of
// the server is waited for replySeconds at most; the whole transfer,
// however slow but steady, ends after totalSeconds. The values are
// generous (a picture over a poor line must get through); tests make them
// small.
//
// libcurl also checks the low speed while it waits for a reply, so a wait
// longer than lowSpeedSeconds is cut off at lowSpeedSeconds.
struct TransferLimits
{
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 60;
    long totalSeconds = 600;
    long replySeconds = 60;
};

} // namespace gavelry
