#pragma once
// The software synthesizer that stands in for a MIDI port.
class CSynth {};
