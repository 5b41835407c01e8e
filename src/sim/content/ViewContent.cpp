// Objects that the device views read and write, as the virtual device holds them.
//
// "text" = read with the stream bit (CR LF lines, code page of the store); "bytes" = read without
// it. Where both are listed under one Subcode, the stream bit selects the form. pk = pkTime of the
// device clock at the reading, f32/f64/f80 = little-endian single/double/80-bit extended, u32 =
// little-endian unsigned. N = line count of the matching names. "absent n" = the object answers
// every request with return code n. Writes that the device cannot take answer 2 (wrong length) or
// 3 (value out of range or item beyond the last).
//
// | Cmd | Subcode | Form, length | ELVOR 29 | ELVOR 20 |
// |---|---|---|---|---|
// | 25 | 0x00000000 | text: system variable names | 8 | 6 |
// | 25 | 0x01000000 | bytes: pk + N f32; text: absent 16 (no hints) | | |
// | 25 | 0x40000000 | text: instantaneous variable names | 13 (one NaN: gas pressure) | 9 |
// | 25 | 0x41000000 | bytes: pk + N f32; text: hints | hints | text absent 52 |
// | 25 | 0x20000000 | text: auxiliary variable names | 8 (one NaN) | 4 |
// | 25 | 0x21000000 | bytes: pk + N f32; text: hints | hints | text absent 52 |
// | 10 | 0x00000000 | text: fixed constant names | 6 | 3 |
// | 10 | 0x01000000 | bytes: pk + N f32; text: hints | hints | text absent 16 |
// | 10 | 0x40000000 | text: user constant names | 8 (one NaN) | 5 (one NaN) |
// | 10 | 0x41000000 | bytes: pk + N f32; text: hints; write 4N bytes (password 13) | | text absent 16 |
// | 10 | 0x45000000, 0x49000000 | bytes: N f32 lower / upper limit (NaN = unbounded) | | absent 52 |
// | 10 | 0x42000000 | text: N units | | absent 52 |
// | 10 | 0x20000000 | text: metrological constant names | 8 | 5 |
// | 10 | 0x21000000 | as 0x41000000, password 12; a write zeroes the sums of 21 | | text absent 16 |
// | 10 | 0x25000000, 0x29000000, 0x22000000 | limits and units as above | | absent 16 |
// | 21 | 0x00000000 | text: sum names; bytes: pk + N u32 (sum × 100, wraps) | 8 | 6 |
// | 21 | 0x01000000 | bytes: pk + N f32; text: hints | | text absent 16 |
// | 21 | 0x02000000 | bytes: pk + N f64 | | |
// | 21 | 0x03000000 | bytes: pk + N f80 | | absent 17 |
// | 21 | 0x04..0x06000000 | as formats 0..2 of the sum modulo 10^digits | | absent 17 |
// | 21 | 0x01..0x03000000 + item | write one sum: f32 / f64 / f80 (password 12) | | 0x03: absent 17 |
// | 21 | 0x84000000 | bytes: N u8, the sum's integer digits ("w" + digits + ".x") | | |
// | 24 | as 21 | user sums; writes take password 13 | 3; formats 4..6 absent 17 | 2; 3..6 absent 17 |
// | 18 | a = 0 / 0x04000000 (current / previous period) | | newer form | older form |
// | 18 | a | bytes: pk of the last zeroing | absent 16 (read) | present |
// | 18 | 0 | write 0 or 1 byte: zero the current period | | |
// | 18 | a + 0x02000000 | bytes: pk of the last zeroing | present | absent 16 |
// | 18 | a + 0x21000000 | quarter-hour maxima, N ≤ 31 | pk + N (f32, pk) | pk + N f32 + N pk |
// | 18 | a + 0x11000000 | second peaks | pk + M (f32, pk) | absent 16 |
// | 18 | a + 0x19000000 | minute (and second) peaks, M ≤ 15 | pk + M (f32, pk) minute | pk + M f32 min + M f32 s + M pk min + M pk s |
// | 18 | 0x21000000, 0x11000000 | text: hints of maxima / peaks | | absent 52 |
// | 18 | 0x20000000, 0x10000000 | text: names of maxima / peaks | 5 / 3 | 3 / 2 |
// | 18 | 0x60000000, 0x48000000, 0x50000000 | text: 3 column titles each | | |
// | 22 | 0x20000000 | text: counter names ending in "[s]"; bytes: N u32 seconds; write 4N bytes (password 12) | 12 bytes | 8 bytes |
// | 22 | 0x21000000 | text: counter hints | | absent 52 |
// | 12 | 0x40000000 / 0x44000000 | text: operating pages, 2 lines / 1 line per page | 8 pages × 20 chars | 5 pages × 16 chars |
// | 12 | 0x60000000 / 0x64000000 | text: service pages, 2 lines / 1 line per page | 6 pages | 3 pages |
// | 12 | 0x50000000 | text: configuration pages, 2 lines per page | 8 pages | 4 pages |
// | 13 | 0x00000000 | text: self-diagnostic messages; write 0 or 1 byte: clear them | | |
// | 13 | 0x10000000 | bytes: u32 status word: low half the messages' bits, high half the number of clearings; text: its name | | |
//
// Periods of the maxima are calendar months; quarter hours and minutes are aligned to the clock.
// Times of registers that have recorded nothing yet are 0. Sums, maxima, operating times and
// display pages follow the device clock; a clock step over 31 days is taken as a setting of the
// clock and adds nothing to sums and counters. Self-diagnostic messages latch: a cleared message
// comes back when its condition is on again (the failed gas pressure input of ELVOR 29 at once).

#include "sim/content/SimContent.h"
#include "sim/content/ViewModel.h"

namespace elvor::sim {

void installViewObjects(ObjectStore &store, Profile profile, SimClock &clock)
{
    auto device = std::make_shared<view::ViewDevice>(view::viewTables(profile), clock, store);
    view::installVariables(store, device);
    view::installSums(store, device);
    view::installMaxima(store, device);
    view::installOperatingTimes(store, device);
    view::installDisplay(store, device);
}

} // namespace elvor::sim
