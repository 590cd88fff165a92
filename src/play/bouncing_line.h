// The bouncing line and the trail probes: one tick moves the line, keeps its tail and tests the probes.
#pragma once

namespace zelmor {

struct TrailProbe;

void TickLine();    // one tick of play: its pacing wait, the line's move and tail, the probes
void TestProbes();  // a probe that is neither red nor blue sets hitFlag; the last such probe is the hit point
// Keeps where a probe's two pixels lie on the page, once its coordinates are set; a probe with no place
// for them (off the screen) is read from its coordinates on every tick.
void PlaceProbe(TrailProbe& probe);
// The line's kept segments drawn once more in XOR, as they were drawn: on the screen they go, and off it
// they come back.
void DrawLineTail();
// The colour of (x, y) with the line's segments taken off the page (two of them crossing there can show
// blue over red, or red over blue). Leaves the write mode at XOR and the line's style, like TickLine.
int PixelBeneathLine(int x, int y);

// New random velocities for the line's four coordinates, -5 to 10 each, drawn in the order lineVX1,
// lineVX2, lineVY1, lineVY2 (start-up, every marker reset and every capture).
void NewLineVelocities();

}  // namespace zelmor
