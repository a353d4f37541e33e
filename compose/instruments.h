#pragma once
// The composer's instruments, synthesised from oscillators, noise and envelopes.
//
// Tonal instruments hold whole cycles, so that they loop without a click: the bass 64 bytes a
// cycle, the others 32, which makes C-2 (period 428, 8287 bytes a second) sound close to middle C
// for the lead, chip and pad and an octave lower for the bass. Drums are made for playing at C-3
// (period 214, 16574 bytes a second) and do not loop.

#include <optional>
#include <string>
#include <string_view>

#include "compose/module_writer.h"

namespace compose {

enum class InstrumentKind { kBass, kLead, kChip, kPad, kKick, kSnare, kHihat };

// "bass", "lead", "chip", "pad", "kick", "snare", "hihat".
std::optional<InstrumentKind> InstrumentKindNamed(std::string_view name);

Sample SynthesiseInstrument(InstrumentKind kind, std::string name, std::uint8_t volume);

}  // namespace compose
