-- The lint floor: the problems of one configuration's classes that a query can find, in the
-- lines and the order kivo-cli lint prints them (class number, class name, field, problem,
-- separated by tabs): an empty class name, a name two classes share, a limit without a value
-- or not above zero, a chosen weapon or grenade slot holding an identifier no enabled row
-- has. The masks' sums and the texts a class file cannot carry are left to the program.
-- One scan of the configuration's rows in class number order; the rows with a problem have
-- their lines put together in the row. The names that two classes share are found first.
-- bench/run.sh fills in @CONFIG@ (the configuration) and @REF@ (the reference store).
.mode list
ATTACH '@REF@' AS ref;
CREATE TEMP TABLE weapons AS SELECT w_id AS id FROM ref.weapon WHERE zn_enabled = 1;
CREATE TEMP TABLE grenades AS SELECT g_id AS id FROM ref.grenade WHERE zn_enabled = 1;
WITH
  named AS (SELECT class_num, class_name, count(*) OVER (PARTITION BY class_name) AS n
            FROM classdef WHERE package_name = '@CONFIG@' AND class_name <> ''),
  shared AS (SELECT class_num, class_name FROM named WHERE n > 1),
  others AS (
    SELECT a.class_num, b.class_num AS other,
           max(b.class_num) OVER (PARTITION BY a.class_num) AS last
    FROM shared a JOIN shared b ON b.class_name = a.class_name AND b.class_num <> a.class_num),
  lists AS (
    SELECT class_num, last, group_concat(CASE WHEN other <> last THEN other END, ', ') AS head
    FROM (SELECT * FROM others ORDER BY class_num, other) GROUP BY class_num),
  lines AS (
    SELECT
      CASE WHEN c.class_name IS NULL OR c.class_name = '' THEN p || 'Class Name' || t || 'is empty.' || n
            WHEN l.last IS NOT NULL THEN p || 'Class Name' || t || 'is the name of ' ||
              CASE WHEN l.head IS NULL THEN 'class ' || l.last
                   ELSE 'classes ' || l.head || ' and ' || l.last END || ' as well.' || n
            ELSE '' END
      || CASE WHEN c.max_health IS NULL THEN p || 'Max Health' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.max_health <= 0 THEN p || 'Max Health' || t || 'is ' || c.max_health || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.max_armor IS NULL THEN p || 'Max Armor' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.max_armor <= 0 THEN p || 'Max Armor' || t || 'is ' || c.max_armor || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.max_speed IS NULL THEN p || 'Max Speed' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.max_speed <= 0 THEN p || 'Max Speed' || t || 'is ' || c.max_speed || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxbullets IS NULL THEN p || 'Bullets' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxbullets <= 0 THEN p || 'Bullets' || t || 'is ' || c.maxbullets || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxshells IS NULL THEN p || 'Shells' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxshells <= 0 THEN p || 'Shells' || t || 'is ' || c.maxshells || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxrockets IS NULL THEN p || 'Rockets' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxrockets <= 0 THEN p || 'Rockets' || t || 'is ' || c.maxrockets || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxgrenades IS NULL THEN p || 'Grenades' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxgrenades <= 0 THEN p || 'Grenades' || t || 'is ' || c.maxgrenades || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxcells IS NULL THEN p || 'Cells' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxcells <= 0 THEN p || 'Cells' || t || 'is ' || c.maxcells || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.maxslugs IS NULL THEN p || 'Slugs' || t || 'has no value; a limit must be above zero.' || n
            WHEN c.maxslugs <= 0 THEN p || 'Slugs' || t || 'is ' || c.maxslugs || '; a limit must be above zero.' || n
            ELSE '' END
      || CASE WHEN c.w2 IS NULL THEN p || 'Weapon 2' || t || 'holds no weapon.' || n
            WHEN c.w2 <> 0 AND c.w2 NOT IN weapons THEN p || 'Weapon 2' || t || 'holds ' || c.w2 ||
              '; the class file carries ' || c.w2 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w3 IS NULL THEN p || 'Weapon 3' || t || 'holds no weapon.' || n
            WHEN c.w3 <> 0 AND c.w3 NOT IN weapons THEN p || 'Weapon 3' || t || 'holds ' || c.w3 ||
              '; the class file carries ' || c.w3 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w4 IS NULL THEN p || 'Weapon 4' || t || 'holds no weapon.' || n
            WHEN c.w4 <> 0 AND c.w4 NOT IN weapons THEN p || 'Weapon 4' || t || 'holds ' || c.w4 ||
              '; the class file carries ' || c.w4 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w5 IS NULL THEN p || 'Weapon 5' || t || 'holds no weapon.' || n
            WHEN c.w5 <> 0 AND c.w5 NOT IN weapons THEN p || 'Weapon 5' || t || 'holds ' || c.w5 ||
              '; the class file carries ' || c.w5 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w6 IS NULL THEN p || 'Weapon 6' || t || 'holds no weapon.' || n
            WHEN c.w6 <> 0 AND c.w6 NOT IN weapons THEN p || 'Weapon 6' || t || 'holds ' || c.w6 ||
              '; the class file carries ' || c.w6 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w7 IS NULL THEN p || 'Weapon 7' || t || 'holds no weapon.' || n
            WHEN c.w7 <> 0 AND c.w7 NOT IN weapons THEN p || 'Weapon 7' || t || 'holds ' || c.w7 ||
              '; the class file carries ' || c.w7 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w8 IS NULL THEN p || 'Weapon 8' || t || 'holds no weapon.' || n
            WHEN c.w8 <> 0 AND c.w8 NOT IN weapons THEN p || 'Weapon 8' || t || 'holds ' || c.w8 ||
              '; the class file carries ' || c.w8 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w9 IS NULL THEN p || 'Weapon 9' || t || 'holds no weapon.' || n
            WHEN c.w9 <> 0 AND c.w9 NOT IN weapons THEN p || 'Weapon 9' || t || 'holds ' || c.w9 ||
              '; the class file carries ' || c.w9 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.w10 IS NULL THEN p || 'Weapon 10' || t || 'holds no weapon.' || n
            WHEN c.w10 <> 0 AND c.w10 NOT IN weapons THEN p || 'Weapon 10' || t || 'holds ' || c.w10 ||
              '; the class file carries ' || c.w10 || ', which no enabled weapon has.' || n
            ELSE '' END
      || CASE WHEN c.g1 IS NULL THEN p || 'Grenade 1' || t || 'holds no grenade.' || n
            WHEN c.g1 <> 0 AND c.g1 NOT IN grenades THEN p || 'Grenade 1' || t || 'holds ' || c.g1 ||
              '; the class file carries ' || c.g1 || ', which no enabled grenade has.' || n
            ELSE '' END
      || CASE WHEN c.g2 IS NULL THEN p || 'Grenade 2' || t || 'holds no grenade.' || n
            WHEN c.g2 <> 0 AND c.g2 NOT IN grenades THEN p || 'Grenade 2' || t || 'holds ' || c.g2 ||
              '; the class file carries ' || c.g2 || ', which no enabled grenade has.' || n
            ELSE '' END
      || CASE WHEN c.g3 IS NULL THEN p || 'Grenade 3' || t || 'holds no grenade.' || n
            WHEN c.g3 <> 0 AND c.g3 NOT IN grenades THEN p || 'Grenade 3' || t || 'holds ' || c.g3 ||
              '; the class file carries ' || c.g3 || ', which no enabled grenade has.' || n
            ELSE '' END
      AS text
    FROM (SELECT *, class_num || char(9) || coalesce(class_name, '') || char(9) AS p,
                 char(9) AS t, char(10) AS n
          FROM classdef WHERE package_name = '@CONFIG@' AND (
            class_name IS NULL
            OR class_name = ''
            OR class_num IN (SELECT class_num FROM lists)
            OR max_health IS NULL OR max_health <= 0
            OR max_armor IS NULL OR max_armor <= 0
            OR max_speed IS NULL OR max_speed <= 0
            OR maxbullets IS NULL OR maxbullets <= 0
            OR maxshells IS NULL OR maxshells <= 0
            OR maxrockets IS NULL OR maxrockets <= 0
            OR maxgrenades IS NULL OR maxgrenades <= 0
            OR maxcells IS NULL OR maxcells <= 0
            OR maxslugs IS NULL OR maxslugs <= 0
            OR w2 IS NULL OR (w2 <> 0 AND w2 NOT IN weapons)
            OR w3 IS NULL OR (w3 <> 0 AND w3 NOT IN weapons)
            OR w4 IS NULL OR (w4 <> 0 AND w4 NOT IN weapons)
            OR w5 IS NULL OR (w5 <> 0 AND w5 NOT IN weapons)
            OR w6 IS NULL OR (w6 <> 0 AND w6 NOT IN weapons)
            OR w7 IS NULL OR (w7 <> 0 AND w7 NOT IN weapons)
            OR w8 IS NULL OR (w8 <> 0 AND w8 NOT IN weapons)
            OR w9 IS NULL OR (w9 <> 0 AND w9 NOT IN weapons)
            OR w10 IS NULL OR (w10 <> 0 AND w10 NOT IN weapons)
            OR g1 IS NULL OR (g1 <> 0 AND g1 NOT IN grenades)
            OR g2 IS NULL OR (g2 <> 0 AND g2 NOT IN grenades)
            OR g3 IS NULL OR (g3 <> 0 AND g3 NOT IN grenades))) c
    LEFT JOIN lists l ON l.class_num = c.class_num
    ORDER BY c.class_num)
SELECT substr(text, 1, length(text) - 1) FROM lines WHERE text <> '';
