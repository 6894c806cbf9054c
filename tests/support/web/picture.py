"""Where things are in the game's own picture, in game pixels, and the colours they are drawn in:
what the browser checks look for."""

GAME_START = (600, 250, 180, 40)  # x, y, width, height in the 800x450 menu; edges included
SCORE_BOARD = (600, 310, 180, 40)
EXIT_GAME = (600, 370, 180, 40)
BACK = (600, 370, 180, 40)  # the score board's one button
PAUSE_BOX_CORNER = (420, 390)  # top-left corner of the pause box in the 1200x900 play scene
BIRD_COLUMNS = (15, 64)
FLOOR_TOP = 860  # the bird's top row when it rests on the floor
DARKBROWN = [76, 63, 47]
DARKGREEN = [0, 117, 44]
