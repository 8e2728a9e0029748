#pragma once

// Where the stage puts its cube and how wide its band is, for a panel W
// points wide and H high. Recomputed whenever the stage is drawn.
struct KestrinStageGeometry {
    double side = 0;       // the cube area's height on screen, at most 380
    double scale = 0;      // screen points per cube-area point
    double cubeWidth = 0;  // the cube area's width on screen
    double cubeX = 0;      // the cube area is centred at 74 % of the width
    double cubeY = 0;      // the cube's lowest point stands 12 points below the panel
    int columns = 0;       // band cells across, the last one may reach past W
    double tipColumn = 0;  // band column under the cube's lowest point

    static KestrinStageGeometry of(double width, double panelHeight);
};
