#include "records.h"

#include <cstring>

void init_set(set_record& record) { std::memset(&record, 0, sizeof record); }

void init_quest(quest_record& record) { std::memset(&record, 0, sizeof record); }
