package org.arena.game;

import org.libsdl.app.SDLActivity;

/** The game's activity: SDL's, loading the libraries the game is built into. */
public class ArenaActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_ttf", "main"};
    }
}
