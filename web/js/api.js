// The numbers of the core's C interface (zelvik_api.h) as the page uses
// them: games, statuses, and the source and kind of a diagnostic.

export const MHP3RD = 0;
export const MHFU = 1;

export const OK = 0;
export const NO_TEMPLATE = 2;
export const CANNOT_CREATE = 3;
export const TOO_MANY_SETS = 6;
export const QUEST_TOO_SHORT = 9;

export const SOURCE_SET_FILE = 0;
export const SOURCE_DETAILS_FILE = 1;
export const SOURCE_QUEST_FILE = 2;

export const KIND_WARNING = 0;
export const KIND_SKIPPED_SLOT = 1;
