#!/usr/bin/env bash
# The headless dump of a run that ends at the title: GameState and TimerState under their own names.
set -eu
zelmor=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$zelmor" --headless --keys 'Esc' --dump "$dir/out"
python3 - "$dir/out/state.json" <<'PY'
import json, sys
state = json.load(open(sys.argv[1]))
assert state["end"] == "halt" and state["exitCode"] == 0, state
game, timer = state["game"], state["timer"]
expected = {
    "lineX1": 380, "lineY1": 100, "lineX2": 480, "lineY2": 200, "playerX": 320, "playerY": 327,
    "prevX": 316, "prevY": 327, "lives": 6, "livesText": "6", "level": 1, "levelText": "1",
    "scoreText": "0", "highScoreText": "0", "percentText": "0", "HighScore": 0, "PercentCleared": 0,
    "LevelBaseScore": 0, "CalibrationFactor": 1, "graphMode": 1, "LastKey": 27, "hitFlag": False,
    "historyCount": 0, "trailCount": 0, "probeCount": 0, "nextProbeStep": 1, "stepsOnRed": 0,
    "trailX": [], "trailY": [], "probes": [], "historyX1": [0], "PlayerName": "", "SoundOff": False,
}
for name, value in expected.items():
    assert game[name] == value, (name, game[name], value)
for name in ["lineVX1", "lineVX2", "lineVY1", "lineVY2"]:
    assert -5 <= game[name] <= 10, (name, game[name])
table = game["HighScoreTable"]
assert table == [{"name": "NoName", "score": 0}] * 7, table
fields = ["lineColor", "historyX2", "historyY1", "historyY2", "historyColor", "dirX", "dirY", "limitX",
          "limitY", "colorAhead", "hitX", "hitY", "Score", "tickDelay", "SpeedSetting", "speedText",
          "measuredMicro", "measuredMilli", "measuredSeconds"]
missing = [f for f in fields if f not in game]
assert not missing, missing
for name in ["overheadPending", "accumulatePending", "savedMicro", "savedMilli", "savedSeconds", "startTick",
             "elapsedMicro", "elapsedMilli", "elapsedSeconds", "overheadMicro"]:
    assert isinstance(timer[name], int), name
assert timer["overheadPending"] == 0
print("state.json holds the game and the timer")
PY
