#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QList>
#include <QStringList>
#include <optional>

#include "platform/audio/TWaveFormat.h"

namespace sketra::audio {

// Capture devices in the order the system lists them; a device number is the position in this list.
QList<QAudioDevice> WaveInDevices();
QStringList WaveInDeviceNames();
// The capture device of a number, or none when the number is out of range.
std::optional<QAudioDevice> WaveInDevice(int ADeviceID);
// Playback always goes to the system's default output.
QAudioDevice WaveOutDevice();
// The Qt form of a PCM record; an invalid format for anything but 8, 16 or 32-bit integer PCM.
QAudioFormat ToAudioFormat(const TWaveFormat& AFormat);
// Opens the capture device with the format and closes it again: true when that works.
bool CanOpenWaveIn(int ADeviceID, const TWaveFormat& AFormat = TWaveFormat{});

}  // namespace sketra::audio
