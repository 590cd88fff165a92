// Level completion and the bonus life: the panel after a cleared field, 1000 points and a life, and a
// fresh field for the next level; after level 10 the final panel and the farewell.
#pragma once

namespace zelmor {

void CompleteLevel();   // levels 1-9 return with the new field in place; level 10 ends the program
void AwardBonusLife();  // 1000 points and one life, shown on the panel

}  // namespace zelmor
