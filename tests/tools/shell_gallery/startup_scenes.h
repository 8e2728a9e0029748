#pragma once

class Workspace;

// The Startup page filled with a realistic fixture.
namespace StartupScenes {

// Seven launch items of the three scopes, one user agent whose program is
// gone and a daemon that names no program, read from the gallery's home.
void startup(Workspace& workspace);

}  // namespace StartupScenes
