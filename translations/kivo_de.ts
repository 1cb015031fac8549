<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>base::FileWriter</name>
    <message>
        <source>it is %1, which %2 never replaces.</source>
        <translation>es ist %1, und %2 ersetzt so etwas nie.</translation>
    </message>
    <message>
        <source>it is a named pipe that no program reads from</source>
        <translation>es ist eine benannte Pipe, aus der kein Programm liest</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>es ist %1, keine Datei</translation>
    </message>
    <message>
        <source>every name from %1 to %2 is taken</source>
        <translation>jeder Name von %1 bis %2 ist vergeben</translation>
    </message>
    <message>
        <source>it is not writable: </source>
        <translation>es ist nicht beschreibbar: </translation>
    </message>
    <message>
        <source>the file name is empty</source>
        <translation>der Dateiname ist leer</translation>
    </message>
    <message>
        <source>it is %1, not a file; %2 goes to a file, a named pipe or a character device</source>
        <translation>es ist %1, keine Datei; %2 geht in eine Datei, eine benannte Pipe oder ein zeichenorientiertes Gerät</translation>
    </message>
    <message>
        <source>it is a symbolic link, which %1 never follows.</source>
        <translation>es ist ein symbolischer Link, dem %1 nie folgt.</translation>
    </message>
    <message>
        <source>no free name was found for it</source>
        <translation>es wurde kein freier Name dafür gefunden</translation>
    </message>
    <message>
        <source>the new file %1 was replaced while it was written</source>
        <translation>die neue Datei %1 wurde ersetzt, während sie geschrieben wurde</translation>
    </message>
    <message>
        <source>it cannot be synced to the disk: </source>
        <translation>es kann nicht auf die Festplatte geschrieben werden: </translation>
    </message>
    <message>
        <source>its folder %1 cannot be synced to the disk (%2), so the new file may not survive a crash</source>
        <translation>sein Ordner %1 kann nicht auf die Festplatte geschrieben werden (%2), daher übersteht die neue Datei einen Absturz vielleicht nicht</translation>
    </message>
    <message>
        <source>it was not opened</source>
        <translation>es wurde nicht geöffnet</translation>
    </message>
</context>
<context>
    <name>base::datadir</name>
    <message>
        <source>choose another with --data-dir DIR or the KIVO_DATA_DIR variable</source>
        <translation>wählen Sie ein anderes mit --data-dir DIR oder der Variablen KIVO_DATA_DIR</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be created: a file of that name is in the way; %2.</source>
        <translation>Das Datenverzeichnis %1 kann nicht angelegt werden: eine Datei dieses Namens steht im Weg; %2.</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be written, so its stores cannot be opened; %2.</source>
        <translation>In das Datenverzeichnis %1 kann nicht geschrieben werden, daher können seine Speicher nicht geöffnet werden; %2.</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be written, so its stores cannot be created; %2.</source>
        <translation>In das Datenverzeichnis %1 kann nicht geschrieben werden, daher können seine Speicher nicht angelegt werden; %2.</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be created: %2 cannot be written; %3.</source>
        <translation>Das Datenverzeichnis %1 kann nicht angelegt werden: in %2 kann nicht geschrieben werden; %3.</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be created: %2 is not a directory; %3.</source>
        <translation>Das Datenverzeichnis %1 kann nicht angelegt werden: %2 ist kein Verzeichnis; %3.</translation>
    </message>
    <message>
        <source>The data directory %1 cannot be created; %2.</source>
        <translation>Das Datenverzeichnis %1 kann nicht angelegt werden; %2.</translation>
    </message>
</context>
<context>
    <name>base::durable</name>
    <message>
        <source>missing</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>a file</source>
        <translation>eine Datei</translation>
    </message>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>ein zeichenorientiertes Gerät</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ein blockorientiertes Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes were written</source>
        <translation>nur %1 von %2 Bytes wurden geschrieben</translation>
    </message>
</context>
<context>
    <name>base::settings</name>
    <message>
        <source>%1 is %2, not a settings file, so the Mod ID is not read from it; remove it or put a regular file there.</source>
        <translation>%1 ist %2, keine Einstellungsdatei, daher wird die Mod-ID nicht daraus gelesen; entfernen Sie es oder legen Sie dort eine gewöhnliche Datei ab.</translation>
    </message>
    <message>
        <source>%1 is larger than %2 KiB, more than a settings file holds, so the Mod ID is not read from it.</source>
        <translation>%1 ist größer als %2 KiB, mehr als eine Einstellungsdatei enthält, daher wird die Mod-ID nicht daraus gelesen.</translation>
    </message>
    <message>
        <source>The Mod ID cannot hold a double quote (&quot;): kivo.ini keeps the identifier between quotes, so it would end there.</source>
        <translation>Die Mod-ID darf kein doppeltes Anführungszeichen (&quot;) enthalten: kivo.ini hält die Kennung zwischen Anführungszeichen, sie würde also dort enden.</translation>
    </message>
    <message>
        <source>The Mod ID cannot hold a line break.</source>
        <translation>Die Mod-ID darf keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <source>The Mod ID cannot be blanks only.</source>
        <translation>Die Mod-ID darf nicht nur aus Leerzeichen bestehen.</translation>
    </message>
    <message>
        <source>The Mod ID %1.</source>
        <translation>Die Mod-ID %1.</translation>
    </message>
    <message>
        <source>The Mod ID is longer than kivo.ini can hold (%1 KiB).</source>
        <translation>Die Mod-ID ist länger, als kivo.ini fassen kann (%1 KiB).</translation>
    </message>
</context>
<context>
    <name>base::sevenbit</name>
    <message>
        <source>holds the character &quot;%1&quot;, which a class file cannot carry: only seven-bit (ASCII) characters read back unchanged</source>
        <translation>enthält das Zeichen „%1“, das eine Klassendatei nicht tragen kann: nur Sieben-Bit-Zeichen (ASCII) werden unverändert zurückgelesen</translation>
    </message>
</context>
<context>
    <name>gui::BalanceCharts</name>
    <message>
        <source>C&amp;hart:</source>
        <translation>&amp;Diagramm:</translation>
    </message>
    <message>
        <source>Previo&amp;us</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>Sa&amp;ve Chart...</source>
        <translation>Diagramm s&amp;peichern …</translation>
    </message>
    <message>
        <source>No classes</source>
        <translation>Keine Klassen</translation>
    </message>
    <message>
        <source>Classes %1-%2 of %3</source>
        <translation>Klassen %1–%2 von %3</translation>
    </message>
    <message>
        <source>%1: not carried</source>
        <translation>%1: nicht getragen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>SVG Picture (*.svg);;PNG Picture (*.png)</source>
        <translation>SVG-Bild (*.svg);;PNG-Bild (*.png)</translation>
    </message>
</context>
<context>
    <name>gui::ClassTable</name>
    <message>
        <source>%1 (no enabled grenade)</source>
        <translation>%1 (keine aktive Granate)</translation>
    </message>
    <message>
        <source>%1 (no enabled weapon)</source>
        <translation>%1 (keine aktive Waffe)</translation>
    </message>
</context>
<context>
    <name>gui::DataControl</name>
    <message>
        <source>First row</source>
        <translation>Erste Zeile</translation>
    </message>
    <message>
        <source>Previous row</source>
        <translation>Vorige Zeile</translation>
    </message>
    <message>
        <source>Next row</source>
        <translation>Nächste Zeile</translation>
    </message>
    <message>
        <source>Last row</source>
        <translation>Letzte Zeile</translation>
    </message>
    <message>
        <source>The rows of %1 cannot be read: %2</source>
        <translation>Die Zeilen von %1 können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: another row already has this value.</source>
        <translation>„%1“ kann „%2“ nicht aufnehmen: Eine andere Zeile hat diesen Wert bereits.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; needs a value.</source>
        <translation>„%1“ braucht einen Wert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;.</source>
        <translation>„%1“ kann „%2“ nicht aufnehmen.</translation>
    </message>
    <message>
        <source>The row cannot be stored: %1. What you typed stays on screen, and the next store connects again.</source>
        <translation>Die Zeile kann nicht gespeichert werden: %1. Ihre Eingaben bleiben stehen, und das nächste Speichern verbindet sich neu.</translation>
    </message>
    <message>
        <source>The row cannot be stored: %1</source>
        <translation>Die Zeile kann nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>ticked</source>
        <translation>angekreuzt</translation>
    </message>
    <message>
        <source>not ticked</source>
        <translation>nicht angekreuzt</translation>
    </message>
    <message>
        <source>The row shown</source>
        <translation>Die angezeigte Zeile</translation>
    </message>
    <message>
        <source>The row shown (%1)</source>
        <translation>Die angezeigte Zeile (%1)</translation>
    </message>
    <message>
        <source>Another program changed this row while you edited it, so nothing of it was stored:</source>
        <translation>Ein anderes Programm hat diese Zeile geändert, während Sie sie bearbeitet haben; daher wurde nichts davon gespeichert:</translation>
    </message>
    <message>
        <source>&quot;%1&quot; now holds &quot;%2&quot;; you typed &quot;%3&quot;.</source>
        <translation>„%1“ enthält jetzt „%2“; Sie haben „%3“ eingegeben.</translation>
    </message>
    <message>
        <source>What you typed stays on screen: move on or close the window again to store it over the other program&apos;s value, or change it.</source>
        <translation>Ihre Eingaben bleiben stehen: Wechseln Sie die Zeile oder schließen Sie das Fenster erneut, um sie über den Wert des anderen Programms zu speichern, oder ändern Sie sie.</translation>
    </message>
    <message>
        <source>it %1</source>
        <translation>der Wert %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: %3.</source>
        <translation>„%1“ kann „%2“ nicht aufnehmen: %3.</translation>
    </message>
    <message>
        <source>%1 is no longer in the store: another program deleted it meanwhile. What you typed was not stored and stays on screen; move on or close the window again to leave it.</source>
        <translation>%1 ist nicht mehr im Speicher: Ein anderes Programm hat sie inzwischen gelöscht. Ihre Eingaben wurden nicht gespeichert und bleiben stehen; wechseln Sie die Zeile oder schließen Sie das Fenster erneut, um sie zu verwerfen.</translation>
    </message>
    <message>
        <source>The row cannot be read: %1</source>
        <translation>Die Zeile kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Nothing was deleted: %1 is no longer in the store; another program deleted it meanwhile.</source>
        <translation>Nichts wurde gelöscht: %1 ist nicht mehr im Speicher; ein anderes Programm hat sie inzwischen gelöscht.</translation>
    </message>
    <message>
        <source>The row cannot be deleted: %1</source>
        <translation>Die Zeile kann nicht gelöscht werden: %1</translation>
    </message>
    <message>
        <source>

Discard what you typed and close the window?</source>
        <translation>

Ihre Eingaben verwerfen und das Fenster schließen?</translation>
    </message>
    <message>
        <source>Discard Changes</source>
        <translation>Änderungen verwerfen</translation>
    </message>
    <message>
        <source>The window stays open until the value is corrected, so that nothing typed is lost.</source>
        <translation>Das Fenster bleibt offen, bis der Wert berichtigt ist, damit keine Eingabe verloren geht.</translation>
    </message>
</context>
<context>
    <name>gui::Dialogs</name>
    <message>
        <source>Class Config (*.class);;All Files (*)</source>
        <translation>Klassendatei (*.class);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>gui::Main</name>
    <message>
        <source>Keep the stores and kivo.ini in &lt;dir&gt;.</source>
        <translation>Die Speicher und kivo.ini in &lt;verz&gt; halten.</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>verz</translation>
    </message>
    <message>
        <source>Keep the stores on the PostgreSQL server &lt;uri&gt; (a libpq connection URI; the password from PGPASSWORD or ~/.pgpass). KIVO_SERVER is taken when this is not given.</source>
        <translation>Die Speicher auf dem PostgreSQL-Server &lt;uri&gt; halten (eine libpq-Verbindungs-URI; das Passwort aus PGPASSWORD oder ~/.pgpass). Ohne diese Option gilt KIVO_SERVER.</translation>
    </message>
    <message>
        <source>uri</source>
        <translation>uri</translation>
    </message>
    <message>
        <source>KIVO, the class editor of a Quake2 modification.</source>
        <translation>KIVO, der Klasseneditor einer Quake2-Modifikation.</translation>
    </message>
</context>
<context>
    <name>gui::ProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>gui::QtDialogs</name>
    <message numerus="yes">
        <source>... (%n more characters)</source>
        <translation>
            <numerusform>... (%n weiteres Zeichen)</numerusform>
            <numerusform>... (%n weitere Zeichen)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::RefTableWindow</name>
    <message>
        <source>Edi&amp;t</source>
        <translation>B&amp;earbeiten</translation>
    </message>
    <message>
        <source>Add Record</source>
        <translation>Datensatz hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete Record</source>
        <translation>Datensatz löschen</translation>
    </message>
    <message>
        <source>which classes use it cannot be read (%1)</source>
        <translation>welche Klassen ihn verwenden, kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>Deleted %1 &quot;%2&quot;; %3. Ctrl+Z brings it back.</source>
        <translation>%1 „%2“ gelöscht; %3. Strg+Z holt ihn zurück.</translation>
    </message>
    <message>
        <source>Edit Items</source>
        <translation>Items bearbeiten</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Edit Special</source>
        <translation>Spezialfähigkeiten bearbeiten</translation>
    </message>
    <message>
        <source>Special</source>
        <translation>Spezialfähigkeiten</translation>
    </message>
    <message>
        <source>Edit Weapons</source>
        <translation>Waffen bearbeiten</translation>
    </message>
    <message>
        <source>Weapons</source>
        <translation>Waffen</translation>
    </message>
    <message>
        <source>Edit Grenades</source>
        <translation>Granaten bearbeiten</translation>
    </message>
    <message>
        <source>Grenades</source>
        <translation>Granaten</translation>
    </message>
    <message numerus="yes">
        <source>%n classes use it</source>
        <translation>
            <numerusform>%n Klasse verwendet ihn</numerusform>
            <numerusform>%n Klassen verwenden ihn</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>gui::UndoHistory</name>
    <message>
        <source>&amp;Undo %1</source>
        <translation>&amp;Rückgängig: %1</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>&amp;Redo %1</source>
        <translation>&amp;Wiederholen: %1</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>&amp;Wiederholen</translation>
    </message>
    <message>
        <source>Nothing was undone: %1</source>
        <translation>Nichts wurde rückgängig gemacht: %1</translation>
    </message>
    <message>
        <source>Nothing was redone: %1</source>
        <translation>Nichts wurde wiederholt: %1</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
</context>
<context>
    <name>gui::charts</name>
    <message>
        <source>Ammunition limit</source>
        <translation>Munitionslimit</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Weapon slot</source>
        <translation>Waffenslot</translation>
    </message>
    <message>
        <source>Grenade slot</source>
        <translation>Granatenslot</translation>
    </message>
    <message>
        <source>Weapon or grenade</source>
        <translation>Waffe oder Granate</translation>
    </message>
    <message>
        <source>The chart cannot be written to %1: %2</source>
        <translation>Das Diagramm kann nicht nach %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Health, Armor and Speed</source>
        <translation>Gesundheit, Rüstung und Tempo</translation>
    </message>
    <message>
        <source>Ammunition Limits</source>
        <translation>Munitionslimits</translation>
    </message>
    <message>
        <source>Weapons and Grenades</source>
        <translation>Waffen und Granaten</translation>
    </message>
    <message>
        <source>The chart cannot be written to %1: the name must end in .svg or .png, which say the picture&apos;s format.</source>
        <translation>Das Diagramm kann nicht nach %1 geschrieben werden: Der Name muss auf .svg oder .png enden, die das Bildformat angeben.</translation>
    </message>
    <message>
        <source>a chart</source>
        <translation>ein Diagramm</translation>
    </message>
    <message>
        <source>the picture could not be drawn</source>
        <translation>das Bild konnte nicht gezeichnet werden</translation>
    </message>
    <message>
        <source>The chart was written to %1, but %2.</source>
        <translation>Das Diagramm wurde nach %1 geschrieben, aber %2.</translation>
    </message>
    <message>
        <source>%1 cannot be loaded: %2</source>
        <translation>%1 kann nicht geladen werden: %2</translation>
    </message>
    <message>
        <source>%1 is in none of these folders: %2</source>
        <translation>%1 liegt in keinem dieser Ordner: %2</translation>
    </message>
</context>
<context>
    <name>gui::frmAbout</name>
    <message>
        <source>About MyApp</source>
        <translation>Über MyApp</translation>
    </message>
    <message>
        <source>The Kivorra (KIVO)</source>
        <translation>The Kivorra (KIVO)</translation>
    </message>
    <message>
        <source>The Kivorra is a tool that allows mod authors to create brand new Quake2 modifications using the Zarnith game engine.</source>
        <translation>The Kivorra ist ein Werkzeug, mit dem Mod-Autoren ganz neue Quake2-Modifikationen mit der Zarnith-Spiel-Engine erstellen.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>gui::frmClasses</name>
    <message>
        <source>ZN KIVO 1 - Class Configuration</source>
        <translation>ZN KIVO 1 – Klassenkonfiguration</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete Class</source>
        <translation>Klasse löschen</translation>
    </message>
    <message>
        <source>The class editor cannot open: the stores are not open.</source>
        <translation>Der Klasseneditor kann nicht öffnen: Die Speicher sind nicht geöffnet.</translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; has no class %2.</source>
        <translation>Die Konfiguration &apos;%1&apos; hat keine Klasse %2.</translation>
    </message>
    <message>
        <source>No class was added: the configuration &apos;%1&apos; no longer exists; another program deleted it.</source>
        <translation>Keine Klasse hinzugefügt: Die Konfiguration &apos;%1&apos; besteht nicht mehr; ein anderes Programm hat sie gelöscht.</translation>
    </message>
    <message>
        <source>Add Class</source>
        <translation>Klasse hinzufügen</translation>
    </message>
    <message>
        <source>You should add a new class before changing any fields</source>
        <translation>Fügen Sie eine neue Klasse hinzu, bevor Sie Felder ändern</translation>
    </message>
    <message>
        <source>No class file was written: the shown class was not stored (see the message before), and the file must hold what the window shows.</source>
        <translation>Keine Klassendatei geschrieben: Die angezeigte Klasse wurde nicht gespeichert (siehe die Meldung davor), und die Datei muss enthalten, was das Fenster zeigt.</translation>
    </message>
    <message>
        <source>Exporting &apos;%1&apos;...</source>
        <translation>&apos;%1&apos; wird exportiert …</translation>
    </message>
    <message>
        <source>Class file</source>
        <translation>Klassendatei</translation>
    </message>
    <message>
        <source>&amp;Weapons</source>
        <translation>&amp;Waffen</translation>
    </message>
    <message>
        <source>&amp;Grenades</source>
        <translation>&amp;Granaten</translation>
    </message>
    <message>
        <source>&amp;Items</source>
        <translation>G&amp;egenstände</translation>
    </message>
    <message>
        <source>A&amp;mmo Limits</source>
        <translation>&amp;Munitionslimits</translation>
    </message>
    <message>
        <source>&amp;Special</source>
        <translation>&amp;Spezial</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter …</translation>
    </message>
    <message>
        <source>Save &amp;Unprotected...</source>
        <translation>&amp;Ungeschützt speichern …</translation>
    </message>
    <message>
        <source>Class Def</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>&amp;Add  Class</source>
        <translation>Klasse &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete Class</source>
        <translation>Klasse &amp;löschen</translation>
    </message>
    <message>
        <source>(Note: Use File Menu To Export to Class File)</source>
        <translation>(Hinweis: Export in eine Klassendatei über das Menü Datei)</translation>
    </message>
    <message>
        <source>%1: Blaster</source>
        <translation>%1: Blaster</translation>
    </message>
    <message>
        <source>Last changed by %1, %2 UTC</source>
        <translation>Zuletzt geändert von %1, %2 UTC</translation>
    </message>
</context>
<context>
    <name>gui::frmConfig</name>
    <message>
        <source>You must select a class configuration</source>
        <translation>Bitte wählen Sie eine Klassenkonfiguration aus</translation>
    </message>
    <message>
        <source>ZN Kivorra (KIVO) - Version 1.4</source>
        <translation>ZN Kivorra (KIVO) - Version 1.4</translation>
    </message>
    <message>
        <source>C&amp;lass Configurations</source>
        <translation>Klassenkon&amp;figurationen</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Bearbeiten...</translation>
    </message>
    <message>
        <source>&amp;Overview...</source>
        <translation>&amp;Übersicht...</translation>
    </message>
    <message>
        <source>Make &amp;Copy</source>
        <translation>&amp;Kopie anlegen</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Umbenennen...</translation>
    </message>
    <message>
        <source>&amp;Import from Class File...</source>
        <translation>Aus Klassendatei &amp;importieren...</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Set &amp;Mod ID...</source>
        <translation>&amp;Mod-ID festlegen...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>&amp;Tabellen</translation>
    </message>
    <message>
        <source>&amp;Weapons...</source>
        <translation>&amp;Waffen...</translation>
    </message>
    <message>
        <source>&amp;Grenades...</source>
        <translation>&amp;Granaten...</translation>
    </message>
    <message>
        <source>&amp;Special Abilities...</source>
        <translation>&amp;Spezialfähigkeiten...</translation>
    </message>
    <message>
        <source>&amp;Items...</source>
        <translation>&amp;Items...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>KIVO &amp;Guide</source>
        <translation>KIVO-&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;About KIVO1...</source>
        <translation>Ü&amp;ber KIVO1...</translation>
    </message>
    <message>
        <source>Edi&amp;t</source>
        <translation>B&amp;earbeiten</translation>
    </message>
    <message>
        <source>Live updates are off: %1. Refresh (F5) reads the list again.</source>
        <translation>Live-Aktualisierung ist aus: %1. Aktualisieren (F5) liest die Liste neu.</translation>
    </message>
    <message>
        <source>The list of configurations will not follow the changes of other authors (use Refresh): %1</source>
        <translation>Die Liste der Konfigurationen folgt den Änderungen anderer Autoren nicht (nutzen Sie Aktualisieren): %1</translation>
    </message>
    <message>
        <source>Enter the Configuration Name</source>
        <translation>Geben Sie den Namen der Konfiguration ein</translation>
    </message>
    <message>
        <source>Enter Config Name</source>
        <translation>Konfigurationsname</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Are you sure you want to delete the &apos;%1&apos; Config?</source>
        <translation>Möchten Sie die Konfiguration &apos;%1&apos; wirklich löschen?</translation>
    </message>
    <message>
        <source>Delete Confirmation</source>
        <translation>Löschen bestätigen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Enter the name of the config you wish to copy to</source>
        <translation>Geben Sie den Namen der Zielkonfiguration ein</translation>
    </message>
    <message>
        <source>Copy Config</source>
        <translation>Konfiguration kopieren</translation>
    </message>
    <message>
        <source>Copying &apos;%1&apos; to &apos;%2&apos;...</source>
        <translation>&apos;%1&apos; wird nach &apos;%2&apos; kopiert...</translation>
    </message>
    <message>
        <source>Make Copy</source>
        <translation>Kopie anlegen</translation>
    </message>
    <message>
        <source>Enter the new name of the config</source>
        <translation>Geben Sie den neuen Namen der Konfiguration ein</translation>
    </message>
    <message>
        <source>Rename Config</source>
        <translation>Konfiguration umbenennen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Importing &apos;%1&apos;...</source>
        <translation>&apos;%1&apos; wird importiert...</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Import Complete</source>
        <translation>Import abgeschlossen</translation>
    </message>
    <message>
        <source>Enter Your Mod ID (not required). Current ID = %1</source>
        <translation>Geben Sie Ihre Mod-ID ein (nicht erforderlich). Aktuelle ID = %1</translation>
    </message>
    <message>
        <source>Mod ID</source>
        <translation>Mod-ID</translation>
    </message>
</context>
<context>
    <name>gui::frmGuide</name>
    <message>
        <source>KIVO Guide</source>
        <translation>KIVO-Handbuch</translation>
    </message>
    <message>
        <source>The guide is not installed with this program.</source>
        <translation>Das Handbuch ist mit diesem Programm nicht installiert.</translation>
    </message>
    <message>
        <source>The guide %1 cannot be found.</source>
        <translation>Das Handbuch %1 ist nicht zu finden.</translation>
    </message>
</context>
<context>
    <name>gui::frmItems</name>
    <message>
        <source>Item &amp;ID:</source>
        <translation>Item-&amp;ID:</translation>
    </message>
    <message>
        <source>Items &amp;Name:</source>
        <translation>Item-&amp;Name:</translation>
    </message>
    <message>
        <source>Special &amp;ID:</source>
        <translation>Spezial-&amp;ID:</translation>
    </message>
    <message>
        <source>Special &amp;Name:</source>
        <translation>Spezial-&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Add Record</source>
        <translation>Datensatz &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete Record</source>
        <translation>Datensatz &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;Calculate</source>
        <translation>Be&amp;rechnen</translation>
    </message>
    <message>
        <source>(Must be a power of 2)</source>
        <translation>(Muss eine Zweierpotenz sein)</translation>
    </message>
    <message>
        <source>Bit Number:</source>
        <translation>Bitnummer:</translation>
    </message>
    <message>
        <source>(Max of 30)</source>
        <translation>(Höchstens 30)</translation>
    </message>
    <message>
        <source>&amp;Enabled? (1=yes):</source>
        <translation>&amp;Aktiv? (1=ja):</translation>
    </message>
    <message>
        <source>Bit Calculator:</source>
        <translation>Bitrechner:</translation>
    </message>
    <message>
        <source>&amp;Bit Number::</source>
        <translation>&amp;Bitnummer::</translation>
    </message>
    <message>
        <source>Answer::</source>
        <translation>Ergebnis::</translation>
    </message>
    <message>
        <source>(Must be between 0 and 30)</source>
        <translation>(Muss zwischen 0 und 30 liegen)</translation>
    </message>
    <message>
        <source>Number must be between 0 and 30</source>
        <translation>Die Zahl muss zwischen 0 und 30 liegen</translation>
    </message>
</context>
<context>
    <name>gui::frmOverview</name>
    <message>
        <source>ZN KIVO 1 - Class Overview</source>
        <translation>ZN KIVO 1 – Klassenübersicht</translation>
    </message>
    <message>
        <source>Ed&amp;it</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Chart</source>
        <translation>Diagramm</translation>
    </message>
    <message>
        <source>You must select a class</source>
        <translation>Wählen Sie eine Klasse aus</translation>
    </message>
    <message>
        <source>Another program changed the classes: they are read again once this cell is stored.</source>
        <translation>Ein anderes Programm hat die Klassen geändert: Sie werden neu gelesen, sobald diese Zelle gespeichert ist.</translation>
    </message>
    <message>
        <source>The class overview cannot open: the stores are not open.</source>
        <translation>Die Klassenübersicht kann nicht öffnen: Die Speicher sind nicht geöffnet.</translation>
    </message>
    <message>
        <source>The overview will not follow the changes of other programs (open it again to see them): %1</source>
        <translation>Die Übersicht folgt den Änderungen anderer Programme nicht (öffnen Sie sie erneut, um sie zu sehen): %1</translation>
    </message>
    <message numerus="yes">
        <source>%n classes</source>
        <translation>
            <numerusform>%n Klasse</numerusform>
            <numerusform>%n Klassen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Showing %1 of %n classes</source>
        <translation>
            <numerusform>%1 von %n Klasse angezeigt</numerusform>
            <numerusform>%1 von %n Klassen angezeigt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, reading more...</source>
        <translation>%1, weitere werden gelesen …</translation>
    </message>
    <message>
        <source>Pro&amp;blems:</source>
        <translation>Prob&amp;leme:</translation>
    </message>
    <message>
        <source>Pro&amp;blems: none</source>
        <translation>Prob&amp;leme: keine</translation>
    </message>
    <message>
        <source>Pro&amp;blems: %1</source>
        <translation>Prob&amp;leme: %1</translation>
    </message>
    <message>
        <source>Set for Selected</source>
        <translation>Für Auswahl setzen</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;All Files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>a CSV file</source>
        <translation>eine CSV-Datei</translation>
    </message>
    <message>
        <source>a CSV export</source>
        <translation>ein CSV-Export</translation>
    </message>
    <message>
        <source>The CSV file %1 could not be written: %2</source>
        <translation>Die CSV-Datei %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The CSV file %1 was written, but %2.</source>
        <translation>Die CSV-Datei %1 wurde geschrieben, aber %2.</translation>
    </message>
    <message>
        <source>CSV file</source>
        <translation>CSV-Datei</translation>
    </message>
    <message>
        <source>Edit Cell</source>
        <translation>Zelle bearbeiten</translation>
    </message>
    <message>
        <source>Config Name:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <source>Config Name</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>class name or model</source>
        <translation>Klassenname oder Modell</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Classes</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>&amp;Table</source>
        <translation>&amp;Tabelle</translation>
    </message>
    <message>
        <source>B&amp;alance</source>
        <translation>B&amp;alance</translation>
    </message>
    <message>
        <source>Problems</source>
        <translation>Probleme</translation>
    </message>
    <message>
        <source>&amp;Edit Class</source>
        <translation>Klasse b&amp;earbeiten</translation>
    </message>
    <message>
        <source>&amp;Set for Selected...</source>
        <translation>Für Auswahl &amp;setzen …</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>E&amp;xport CSV...</source>
        <translation>CSV e&amp;xportieren …</translation>
    </message>
    <message>
        <source>The balance charts cannot be shown: %1</source>
        <translation>Die Balance-Diagramme können nicht gezeigt werden: %1</translation>
    </message>
</context>
<context>
    <name>gui::frmOverviewSet</name>
    <message>
        <source>Set for Selected</source>
        <translation>Für Auswahl setzen</translation>
    </message>
    <message>
        <source>&amp;%1 of the selected class:</source>
        <translation>&amp;%1 der ausgewählten Klasse:</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of the %n selected classes:</source>
        <translation>
            <numerusform>&amp;%1 der %n ausgewählten Klasse:</numerusform>
            <numerusform>&amp;%1 der %n ausgewählten Klassen:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>gui::frmWeapons</name>
    <message>
        <source>Weapon &amp;ID:</source>
        <translation>Waffen-&amp;ID:</translation>
    </message>
    <message>
        <source>Weapon &amp;Name:</source>
        <translation>Waffen&amp;name:</translation>
    </message>
    <message>
        <source>Da&amp;mage:</source>
        <translation>&amp;Schaden:</translation>
    </message>
    <message>
        <source>S&amp;peed:</source>
        <translation>&amp;Tempo:</translation>
    </message>
    <message>
        <source>&amp;Enabled? (1=yes):</source>
        <translation>&amp;Aktiv? (1=ja):</translation>
    </message>
    <message>
        <source>Grenade &amp;ID:</source>
        <translation>Granaten-&amp;ID:</translation>
    </message>
    <message>
        <source>Grenade &amp;Name:</source>
        <translation>Granaten&amp;name:</translation>
    </message>
    <message>
        <source>&amp;Add Record</source>
        <translation>Datensatz &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Delete Record</source>
        <translation>Datensatz &amp;löschen</translation>
    </message>
</context>
<context>
    <name>gui::windowplace</name>
    <message>
        <source>%1 written to %2</source>
        <translation>%1 geschrieben nach %2</translation>
    </message>
</context>
<context>
    <name>model::Stores</name>
    <message>
        <source>Server: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>Data directory: %1</source>
        <translation>Datenverzeichnis: %1</translation>
    </message>
    <message>
        <source>the settings file kivo.ini</source>
        <translation>die Einstellungsdatei kivo.ini</translation>
    </message>
    <message>
        <source>the configuration store</source>
        <translation>der Konfigurationsspeicher</translation>
    </message>
    <message>
        <source>the reference store</source>
        <translation>der Referenzspeicher</translation>
    </message>
    <message>
        <source>the settings file</source>
        <translation>die Einstellungsdatei</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>%1 cannot be written: it is larger than %2 KiB, more than a settings file holds, so it is not replaced.</source>
        <translation>%1 kann nicht geschrieben werden: Sie ist größer als %2 KiB, mehr als eine Einstellungsdatei enthält, und wird daher nicht ersetzt.</translation>
    </message>
    <message>
        <source>%1 was written, but %2.</source>
        <translation>%1 wurde geschrieben, aber %2.</translation>
    </message>
    <message>
        <source>The Mod ID &quot;%1&quot; holds for this run, but it could not be saved. %2</source>
        <translation>Die Mod-ID „%1“ gilt für diesen Lauf, konnte aber nicht gespeichert werden. %2</translation>
    </message>
    <message>
        <source>The Mod ID &quot;%1&quot; could not be saved: %2</source>
        <translation>Die Mod-ID „%1“ konnte nicht gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>model::captions</name>
    <message>
        <source>Config Name</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Config Name:</source>
        <translation>Konfiguration:</translation>
    </message>
    <message>
        <source>Class Num</source>
        <translation>Klassen-Nr.</translation>
    </message>
    <message>
        <source>Class Num:</source>
        <translation>Klassen-Nr.:</translation>
    </message>
    <message>
        <source>Class Name</source>
        <translation>Klassenname</translation>
    </message>
    <message>
        <source>Class Name:</source>
        <translation>Klassenname:</translation>
    </message>
    <message>
        <source>Model Name</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Model Name:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <source>Red Skin</source>
        <translation>Roter Skin</translation>
    </message>
    <message>
        <source>Red Skin:</source>
        <translation>Roter Skin:</translation>
    </message>
    <message>
        <source>Blue Skin</source>
        <translation>Blauer Skin</translation>
    </message>
    <message>
        <source>Blue Skin:</source>
        <translation>Blauer Skin:</translation>
    </message>
    <message>
        <source>Decoy Skin #</source>
        <translation>Decoy-Skin #</translation>
    </message>
    <message>
        <source>Decoy Skin # (blue):</source>
        <translation>Decoy-Skin # (blau):</translation>
    </message>
    <message>
        <source>Max Health</source>
        <translation>Max. Gesundheit</translation>
    </message>
    <message>
        <source>Max Health:</source>
        <translation>Max. Gesundheit:</translation>
    </message>
    <message>
        <source>Max Armor</source>
        <translation>Max. Rüstung</translation>
    </message>
    <message>
        <source>Max Armor:</source>
        <translation>Max. Rüstung:</translation>
    </message>
    <message>
        <source>Max Speed</source>
        <translation>Max. Tempo</translation>
    </message>
    <message>
        <source>Max Speed:</source>
        <translation>Max. Tempo:</translation>
    </message>
    <message>
        <source>Bullets</source>
        <translation>Kugeln</translation>
    </message>
    <message>
        <source>Shells</source>
        <translation>Schrot</translation>
    </message>
    <message>
        <source>Rockets</source>
        <translation>Raketen</translation>
    </message>
    <message>
        <source>Grenades</source>
        <translation>Granaten</translation>
    </message>
    <message>
        <source>Cells</source>
        <translation>Zellen</translation>
    </message>
    <message>
        <source>Slugs</source>
        <translation>Slugs</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Gegenstände</translation>
    </message>
    <message>
        <source>Special</source>
        <translation>Spezial</translation>
    </message>
    <message>
        <source>Item Mask</source>
        <translation>Gegenstandsmaske</translation>
    </message>
    <message>
        <source>Special Mask</source>
        <translation>Spezialmaske</translation>
    </message>
    <message>
        <source>Weapon %1</source>
        <translation>Waffe %1</translation>
    </message>
    <message>
        <source>Grenade %1</source>
        <translation>Granate %1</translation>
    </message>
    <message>
        <source>Item %1</source>
        <translation>Gegenstand %1</translation>
    </message>
    <message>
        <source>Special %1</source>
        <translation>Spezial %1</translation>
    </message>
</context>
<context>
    <name>model::classes</name>
    <message>
        <source>The class numbers of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassennummern von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The class %1 of &apos;%2&apos; cannot be read: %3</source>
        <translation>Die Klasse %1 von &apos;%2&apos; kann nicht gelesen werden: %3</translation>
    </message>
    <message>
        <source>No class was added: the classes of &apos;%1&apos; already reach the highest class number, %2.</source>
        <translation>Keine Klasse hinzugefügt: Die Klassen von &apos;%1&apos; reichen bereits bis zur höchsten Klassennummer, %2.</translation>
    </message>
    <message>
        <source>The class %1 of &apos;%2&apos; cannot be added: %3</source>
        <translation>Die Klasse %1 von &apos;%2&apos; kann nicht hinzugefügt werden: %3</translation>
    </message>
    <message>
        <source>The %1 cannot be read from %2: %3</source>
        <translation>Die %1 können nicht aus %2 gelesen werden: %3</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>(none: 0)</source>
        <translation>(keine: 0)</translation>
    </message>
    <message>
        <source>(not in the list: %1)</source>
        <translation>(nicht in der Liste: %1)</translation>
    </message>
    <message>
        <source>weapons</source>
        <translation>Waffen</translation>
    </message>
    <message>
        <source>grenades</source>
        <translation>Granaten</translation>
    </message>
    <message>
        <source>items</source>
        <translation>Gegenstände</translation>
    </message>
    <message>
        <source>special abilities</source>
        <translation>Spezialfähigkeiten</translation>
    </message>
    <message>
        <source>reference lists</source>
        <translation>Referenzlisten</translation>
    </message>
</context>
<context>
    <name>model::classfile</name>
    <message>
        <source>The import of %1 was cancelled.</source>
        <translation>Der Import von %1 wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Line %1: the class file %2 holds more than %3 classes, more than a configuration can number.</source>
        <translation>Zeile %1: Die Klassendatei %2 enthält mehr als %3 Klassen, mehr als eine Konfiguration nummerieren kann.</translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; cannot be added: %2</source>
        <translation>Die Konfiguration &apos;%1&apos; kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Line %1: the class &quot;%2&quot; cannot be stored: %3</source>
        <translation>Zeile %1: Die Klasse „%2“ kann nicht gespeichert werden: %3</translation>
    </message>
    <message>
        <source>The configuration to import into needs a name.</source>
        <translation>Die Konfiguration, in die importiert wird, braucht einen Namen.</translation>
    </message>
    <message>
        <source>The class file %1 cannot be read: %2</source>
        <translation>Die Klassendatei %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>class line</source>
        <translation>Klassenzeile</translation>
    </message>
    <message>
        <source>model line</source>
        <translation>Model-Zeile</translation>
    </message>
    <message>
        <source>weapon line</source>
        <translation>Waffenzeile</translation>
    </message>
    <message>
        <source>grenade line</source>
        <translation>Granatenzeile</translation>
    </message>
    <message>
        <source>limits line</source>
        <translation>Grenzenzeile</translation>
    </message>
    <message>
        <source>ammunition line</source>
        <translation>Munitionszeile</translation>
    </message>
    <message>
        <source>separator line</source>
        <translation>Trennzeile</translation>
    </message>
    <message>
        <source>Line %1: &quot;%2&quot; is not a number (%3).</source>
        <translation>Zeile %1: „%2“ ist keine Zahl (%3).</translation>
    </message>
    <message>
        <source>Line %1: %2 is out of range for %3 (%4 to %5).</source>
        <translation>Zeile %1: %2 liegt außerhalb des Bereichs für %3 (%4 bis %5).</translation>
    </message>
    <message>
        <source>Line 1: &quot;%1&quot; begins a class file of version %2; only version 3 (&quot;V3&quot;) can be read.</source>
        <translation>Zeile 1: „%1“ beginnt eine Klassendatei der Version %2; nur Version 3 („V3“) kann gelesen werden.</translation>
    </message>
    <message>
        <source>Line 1 is empty, so this is not a class file: a class file begins with &quot;V3&quot; and the Mod ID.</source>
        <translation>Zeile 1 ist leer, daher ist dies keine Klassendatei: eine Klassendatei beginnt mit „V3“ und der Mod-ID.</translation>
    </message>
    <message>
        <source>Line 1: &quot;%1&quot; is not how a class file begins (&quot;V3&quot; and the Mod ID), so this is not a class file.</source>
        <translation>Zeile 1: So beginnt keine Klassendatei („%1“ statt „V3“ und der Mod-ID), daher ist dies keine Klassendatei.</translation>
    </message>
    <message>
        <source>Line %1: the %2 &quot;%3&quot; holds the control character %4, which a class file does not carry%5.</source>
        <translation>Zeile %1: Die %2 „%3“ enthält das Steuerzeichen %4, das eine Klassendatei nicht trägt%5.</translation>
    </message>
    <message>
        <source>; a blank separates its words</source>
        <translation>; ein Leerzeichen trennt ihre Wörter</translation>
    </message>
    <message>
        <source>Line %1: the file ends inside the record of class &quot;%2&quot;, so it may be cut short; a class line is followed by five lines.</source>
        <translation>Zeile %1: Die Datei endet im Datensatz der Klasse „%2“, sie ist also vielleicht abgeschnitten; auf eine Klassenzeile folgen fünf Zeilen.</translation>
    </message>
    <message>
        <source>Line %1 is longer than %2 bytes, more than a class file holds.</source>
        <translation>Zeile %1 ist länger als %2 Bytes, mehr als eine Klassendatei enthält.</translation>
    </message>
    <message>
        <source>Line %1: the file ends without a line end after its last line, so it may be cut short. If it is complete, add a line end at its end.</source>
        <translation>Zeile %1: Die Datei endet ohne Zeilenende nach ihrer letzten Zeile, sie ist also vielleicht abgeschnitten. Wenn sie vollständig ist, fügen Sie an ihrem Ende ein Zeilenende an.</translation>
    </message>
    <message>
        <source>Line %1: the byte 0x%2 unscrambles to the control character 0x%3, which a class file does not carry.</source>
        <translation>Zeile %1: Das Byte 0x%2 wird entschlüsselt zum Steuerzeichen 0x%3, das eine Klassendatei nicht trägt.</translation>
    </message>
    <message>
        <source>The file is empty, so it is not a class file: a class file begins with &quot;V3&quot; and the Mod ID.</source>
        <translation>Die Datei ist leer, daher ist sie keine Klassendatei: eine Klassendatei beginnt mit „V3“ und der Mod-ID.</translation>
    </message>
    <message>
        <source>Line 1: the file ends after its first line, so it may be cut short; a class file holds the configuration&apos;s name on its second line.</source>
        <translation>Zeile 1: Die Datei endet nach ihrer ersten Zeile, sie ist also vielleicht abgeschnitten; eine Klassendatei enthält den Namen der Konfiguration in ihrer zweiten Zeile.</translation>
    </message>
    <message>
        <source>Bad Class Record: </source>
        <translation>Fehlerhafter Klassendatensatz: </translation>
    </message>
    <message>
        <source>Line %1: the class line &quot;%2&quot; does not end in &quot;]&quot;; a class line is &quot;[&quot;, the class name and &quot;]&quot;, with nothing after it.</source>
        <translation>Zeile %1: Die Klassenzeile „%2“ endet nicht auf „]“; eine Klassenzeile ist „[“, der Klassenname und „]“, ohne etwas danach.</translation>
    </message>
    <message>
        <source>No class file was named: the file name is empty.</source>
        <translation>Keine Klassendatei angegeben: der Dateiname ist leer.</translation>
    </message>
    <message>
        <source>holds a line break, which a class file cannot carry.</source>
        <translation>enthält einen Zeilenumbruch, den eine Klassendatei nicht tragen kann.</translation>
    </message>
    <message>
        <source>holds the control character %1, which a class file cannot carry.</source>
        <translation>enthält das Steuerzeichen %1, das eine Klassendatei nicht tragen kann.</translation>
    </message>
    <message>
        <source>Class &quot;%1&quot;: the %2 %3</source>
        <translation>Klasse „%1“: Das Feld %2 %3</translation>
    </message>
    <message>
        <source>The %1 %2</source>
        <translation>Das Feld %1 %2</translation>
    </message>
    <message>
        <source>The %1 would be longer than %2 bytes, more than a class file carries.</source>
        <translation>Die %1 wäre länger als %2 Bytes, mehr als eine Klassendatei trägt.</translation>
    </message>
    <message>
        <source>Class &quot;%1&quot;: its %2 would be longer than %3 bytes, more than a class file carries.</source>
        <translation>Klasse „%1“: Ihre %2 wäre länger als %3 Bytes, mehr als eine Klassendatei trägt.</translation>
    </message>
    <message>
        <source>holds a blank, which would split it into two words of its line in a class file.</source>
        <translation>enthält ein Leerzeichen, das den Wert in einer Klassendatei in zwei Wörter seiner Zeile teilen würde.</translation>
    </message>
    <message>
        <source>is empty, so the words after it on its line would move up one place when the class file is read; give it a value.</source>
        <translation>ist leer, daher würden die Wörter danach in seiner Zeile beim Lesen der Klassendatei um eine Stelle aufrücken; geben Sie ihm einen Wert.</translation>
    </message>
    <message>
        <source>Mod ID</source>
        <translation>Mod-ID</translation>
    </message>
    <message>
        <source>header line</source>
        <translation>Kopfzeile</translation>
    </message>
    <message>
        <source>configuration line</source>
        <translation>Konfigurationszeile</translation>
    </message>
    <message>
        <source>Class &quot;%1&quot;: the identifiers of the ticked %2 add up to more than a 32-bit signed number can hold.</source>
        <translation>Klasse „%1“: Die Kennungen der angehakten %2 ergeben zusammen mehr, als eine vorzeichenbehaftete 32-Bit-Zahl fassen kann.</translation>
    </message>
    <message>
        <source>items</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>special abilities</source>
        <translation>Spezialfähigkeiten</translation>
    </message>
    <message>
        <source>the settings file kivo.ini</source>
        <translation>die Einstellungsdatei kivo.ini</translation>
    </message>
    <message>
        <source>the configuration store</source>
        <translation>der Konfigurationsspeicher</translation>
    </message>
    <message>
        <source>the reference store</source>
        <translation>der Referenzspeicher</translation>
    </message>
    <message>
        <source>The class file %1</source>
        <translation>Die Klassendatei %1</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the reference tables cannot be read: </source>
        <translation>die Referenztabellen können nicht gelesen werden: </translation>
    </message>
    <message>
        <source>the classes cannot be read: </source>
        <translation>die Klassen können nicht gelesen werden: </translation>
    </message>
    <message>
        <source>a class file</source>
        <translation>eine Klassendatei</translation>
    </message>
    <message>
        <source>an export</source>
        <translation>ein Export</translation>
    </message>
    <message>
        <source>the export was cancelled.</source>
        <translation>der Export wurde abgebrochen.</translation>
    </message>
    <message>
        <source>%1 was written, but %2.</source>
        <translation>%1 wurde geschrieben, aber %2.</translation>
    </message>
</context>
<context>
    <name>model::config</name>
    <message>
        <source>A configuration named &apos;%1&apos; already exists.</source>
        <translation>Eine Konfiguration namens &apos;%1&apos; gibt es bereits.</translation>
    </message>
    <message>
        <source>There is no configuration named &apos;%1&apos;.</source>
        <translation>Es gibt keine Konfiguration namens &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>The configurations cannot be listed: %1</source>
        <translation>Die Konfigurationen können nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>The configurations cannot be read: </source>
        <translation>Die Konfigurationen können nicht gelesen werden: </translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; cannot be added: %2</source>
        <translation>Die Konfiguration &apos;%1&apos; kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; cannot be deleted: %2</source>
        <translation>Die Konfiguration &apos;%1&apos; kann nicht gelöscht werden: %2</translation>
    </message>
    <message>
        <source>a line break</source>
        <translation>einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>a carriage return</source>
        <translation>einen Wagenrücklauf</translation>
    </message>
    <message>
        <source>a control character</source>
        <translation>ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the character &quot;%1&quot;</source>
        <translation>das Zeichen „%1“</translation>
    </message>
    <message>
        <source>a character outside Windows-1252</source>
        <translation>ein Zeichen außerhalb von Windows-1252</translation>
    </message>
    <message>
        <source>A configuration needs a name.</source>
        <translation>Eine Konfiguration braucht einen Namen.</translation>
    </message>
    <message>
        <source>A configuration name cannot hold %1 (U+%2, character %3 of the name): the class file carries the name as one line of %4 text.</source>
        <translation>Ein Konfigurationsname kann nicht %1 enthalten (U+%2, Zeichen %3 des Namens): Die Klassendatei trägt den Namen als eine Zeile %4-Text.</translation>
    </message>
    <message>
        <source>seven-bit (ASCII)</source>
        <translation>Sieben-Bit-(ASCII)</translation>
    </message>
    <message>
        <source>Windows-1252</source>
        <translation>Windows-1252</translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; cannot be copied to &apos;%2&apos;: %3. Nothing was stored.</source>
        <translation>Die Konfiguration &apos;%1&apos; kann nicht nach &apos;%2&apos; kopiert werden: %3. Nichts wurde gespeichert.</translation>
    </message>
    <message>
        <source>The copy of &apos;%1&apos; was cancelled. Nothing was stored.</source>
        <translation>Das Kopieren von &apos;%1&apos; wurde abgebrochen. Nichts wurde gespeichert.</translation>
    </message>
    <message>
        <source>The copy of &apos;%1&apos; needs a name.</source>
        <translation>Die Kopie von &apos;%1&apos; braucht einen Namen.</translation>
    </message>
    <message>
        <source>The configuration &apos;%1&apos; cannot be renamed to &apos;%2&apos;: %3. Nothing was changed.</source>
        <translation>Die Konfiguration &apos;%1&apos; kann nicht in &apos;%2&apos; umbenannt werden: %3. Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>the store changed %1 configuration rows instead of one</source>
        <translation>der Speicher hat %1 Konfigurationszeilen statt einer geändert</translation>
    </message>
</context>
<context>
    <name>model::journal</name>
    <message>
        <source>The change %1 cannot be reverted: %2. Nothing was changed.</source>
        <translation>Die Änderung %1 kann nicht zurückgenommen werden: %2. Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The journal of %1 cannot be read: %2</source>
        <translation>Das Journal von %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 was deleted since</source>
        <translation>%1 wurde seitdem gelöscht</translation>
    </message>
    <message>
        <source>the name &apos;%1&apos; was taken since by the configuration &apos;%2&apos;</source>
        <translation>der Name &apos;%1&apos; ist seitdem von der Konfiguration &apos;%2&apos; belegt</translation>
    </message>
    <message>
        <source>%1 refused it (%2)</source>
        <translation>%1 hat sie abgelehnt (%2)</translation>
    </message>
    <message>
        <source>nothing</source>
        <extracomment>what a column holds that holds no value</extracomment>
        <translation>nichts</translation>
    </message>
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>a value of the store, quoted in a sentence</extracomment>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>the class %1 of &apos;%2&apos;</source>
        <translation>die Klasse %1 von &apos;%2&apos;</translation>
    </message>
    <message>
        <source>the configuration &apos;%1&apos;</source>
        <translation>die Konfiguration &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the %1 row %2</source>
        <extracomment>%1 is the table&apos;s name in the store, %2 the row&apos;s key</extracomment>
        <translation>die Zeile %2 in %1</translation>
    </message>
    <message>
        <source>the %1 %2 %3</source>
        <extracomment>%1 is the table&apos;s name in the store, %2 the column naming the row, %3 its value</extracomment>
        <translation>die Zeile mit %2 %3 in %1</translation>
    </message>
    <message>
        <source>%1 was changed since: %2 holds %3 now, and the revert would restore %4</source>
        <translation>%1 wurde seitdem geändert: %2 enthält jetzt %3, und das Zurücknehmen würde %4 wiederherstellen</translation>
    </message>
    <message>
        <source>%1 was changed since: %2 holds %3 now, where the change stored %4</source>
        <translation>%1 wurde seitdem geändert: %2 enthält jetzt %3, die Änderung hatte %4 gespeichert</translation>
    </message>
    <message>
        <source>%1 holds the class %2, which was added since</source>
        <translation>%1 enthält die Klasse %2, die seitdem hinzugefügt wurde</translation>
    </message>
    <message>
        <source>%1 is there already</source>
        <translation>%1 ist schon vorhanden</translation>
    </message>
    <message>
        <source>%1 was given to another row since</source>
        <translation>%1: ihre Kennung wurde seitdem an eine andere Zeile vergeben</translation>
    </message>
    <message>
        <source>the configuration &apos;%1&apos; is no longer kept</source>
        <translation>die Konfiguration &apos;%1&apos; wird nicht mehr aufbewahrt</translation>
    </message>
    <message>
        <source>the configuration &apos;%1&apos; was changed since</source>
        <translation>die Konfiguration &apos;%1&apos; wurde seitdem geändert</translation>
    </message>
    <message>
        <source>the classes it deleted are there again</source>
        <translation>die Klassen, die sie gelöscht hat, sind wieder vorhanden</translation>
    </message>
    <message>
        <source>the class number %1 of &apos;%2&apos; was given to another class since</source>
        <translation>die Klassennummer %1 von &apos;%2&apos; wurde seitdem an eine andere Klasse vergeben</translation>
    </message>
    <message>
        <source>%1 of the %2 rows it added were deleted since</source>
        <translation>%1 der %2 Zeilen, die sie hinzugefügt hat, wurden seitdem gelöscht</translation>
    </message>
    <message>
        <source>%1 of the %2 rows it brought back were deleted since</source>
        <translation>%1 der %2 Zeilen, die sie zurückgebracht hat, wurden seitdem gelöscht</translation>
    </message>
    <message>
        <source>%1 was changed since: %2 holds %3 now, where the change left %4</source>
        <translation>%1 wurde seitdem geändert: %2 enthält jetzt %3, die Änderung hatte %4 hinterlassen</translation>
    </message>
    <message>
        <source>it names the table &quot;%1&quot;, which this program does not know</source>
        <translation>sie nennt die Tabelle „%1“, die dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>it holds a step &quot;%1&quot; this program does not know</source>
        <translation>sie enthält einen Schritt „%1“, den dieses Programm nicht kennt</translation>
    </message>
    <message>
        <source>The journal of %1 holds no change %2.</source>
        <translation>Das Journal von %1 enthält keine Änderung %2.</translation>
    </message>
</context>
<context>
    <name>model::lint</name>
    <message>
        <source>holds no weapon.</source>
        <translation>enthält keine Waffe.</translation>
    </message>
    <message>
        <source>holds no grenade.</source>
        <translation>enthält keine Granate.</translation>
    </message>
    <message>
        <source>holds %1; the class file carries %1, which no enabled weapon has.</source>
        <translation>enthält %1; die Klassendatei trägt %1, das keine aktive Waffe hat.</translation>
    </message>
    <message>
        <source>holds %1; the class file carries %1, which no enabled grenade has.</source>
        <translation>enthält %1; die Klassendatei trägt %1, das keine aktive Granate hat.</translation>
    </message>
    <message>
        <source>is empty.</source>
        <translation>ist leer.</translation>
    </message>
    <message>
        <source>has no value; a limit must be above zero.</source>
        <translation>hat keinen Wert; ein Limit muss über null liegen.</translation>
    </message>
    <message>
        <source>is %1; a limit must be above zero.</source>
        <translation>ist %1; ein Limit muss über null liegen.</translation>
    </message>
    <message>
        <source>is the sum of the ticked rows&apos; identifiers, which is more than a 32-bit signed number can hold.</source>
        <translation>ist die Summe der Kennungen der angekreuzten Zeilen, die größer ist, als eine vorzeichenbehaftete 32-Bit-Zahl fassen kann.</translation>
    </message>
    <message>
        <source>class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <source>classes %1 and %2</source>
        <translation>Klassen %1 und %2</translation>
    </message>
    <message>
        <source>The configuration has no class.</source>
        <translation>Die Konfiguration hat keine Klasse.</translation>
    </message>
    <message>
        <source>is the name of %1 as well.</source>
        <translation>ist auch der Name von %1.</translation>
    </message>
    <message>
        <source>The classes of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassen von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>model::overview</name>
    <message>
        <source>class %1%2</source>
        <translation>Klasse %1%2</translation>
    </message>
    <message>
        <source> &quot;%1&quot;</source>
        <translation> „%1“</translation>
    </message>
    <message>
        <source>Row %1 of the pasted text (for %2), column &quot;%3&quot;: &quot;%4&quot; cannot be stored: %5.</source>
        <translation>Zeile %1 des eingefügten Textes (für %2), Spalte „%3“: „%4“ kann nicht gespeichert werden: %5.</translation>
    </message>
    <message>
        <source>The pasted text names the column &quot;%1&quot; twice.</source>
        <translation>Der eingefügte Text nennt die Spalte „%1“ zweimal.</translation>
    </message>
    <message>
        <source>The pasted text holds no class below its line of columns.</source>
        <translation>Der eingefügte Text enthält unter seiner Spaltenzeile keine Klasse.</translation>
    </message>
    <message>
        <source>The pasted text holds %1 classes and %2 are selected: select as many classes as it holds, or paste one class onto every selected class.</source>
        <translation>Der eingefügte Text enthält %1 Klassen, und %2 sind ausgewählt: Wählen Sie so viele Klassen aus, wie er enthält, oder fügen Sie eine Klasse in jede ausgewählte Klasse ein.</translation>
    </message>
    <message>
        <source>Row %1 of the pasted text (for %2) has %3 cells, and its line of columns names %4.</source>
        <translation>Zeile %1 des eingefügten Textes (für %2) hat %3 Zellen, und seine Spaltenzeile nennt %4.</translation>
    </message>
    <message>
        <source>Row %1 of the pasted text has %2 cells, and its first row has %3: a block to paste has as many cells in each row.</source>
        <translation>Zeile %1 des eingefügten Textes hat %2 Zellen, und seine erste Zeile hat %3: Ein einzufügender Block hat in jeder Zeile gleich viele Zellen.</translation>
    </message>
    <message>
        <source>Choose the cell the pasted text begins at.</source>
        <translation>Wählen Sie die Zelle, an der der eingefügte Text beginnt.</translation>
    </message>
    <message>
        <source>The pasted text is %1 columns wide, and the table shows %2 from the current cell to its right edge.</source>
        <translation>Der eingefügte Text ist %1 Spalten breit, und die Tabelle zeigt %2 von der aktuellen Zelle bis zu ihrem rechten Rand.</translation>
    </message>
    <message>
        <source>The pasted text holds %1 rows, and the table shows %2 classes from the current one down.</source>
        <translation>Der eingefügte Text enthält %1 Zeilen, und die Tabelle zeigt %2 Klassen von der aktuellen abwärts.</translation>
    </message>
    <message>
        <source>The pasted text cannot be read: %1.</source>
        <translation>Der eingefügte Text kann nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>There is nothing to paste: the clipboard holds no text.</source>
        <translation>Es gibt nichts einzufügen: Die Zwischenablage enthält keinen Text.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of the items</source>
        <translation>„%1“ ist keiner der Gegenstände</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not one of the special abilities</source>
        <translation>„%1“ ist keine der Spezialfähigkeiten</translation>
    </message>
    <message>
        <source>it must be the name of an enabled grenade or an identifier from -32768 to 32767</source>
        <translation>es muss der Name einer aktiven Granate oder eine Kennung von -32768 bis 32767 sein</translation>
    </message>
    <message>
        <source>it must be the name of an enabled weapon or an identifier from -32768 to 32767</source>
        <translation>es muss der Name einer aktiven Waffe oder eine Kennung von -32768 bis 32767 sein</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is disabled, so its box keeps what is stored</source>
        <translation>„%1“ ist deaktiviert, daher behält sein Kästchen den gespeicherten Wert</translation>
    </message>
    <message>
        <source>it %1</source>
        <translation>der Text %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: %3.</source>
        <translation>„%1“ kann „%2“ nicht annehmen: %3.</translation>
    </message>
    <message>
        <source>The overview is not open.</source>
        <translation>Die Übersicht ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>The classes of &apos;%1&apos; cannot be read: %2</source>
        <translation>Die Klassen von &apos;%1&apos; können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <source>Class %1 &quot;%2&quot;</source>
        <translation>Klasse %1 „%2“</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>class %1</source>
        <translation>Klasse %1</translation>
    </message>
    <message>
        <source>Class %1 (&quot;%2&quot;)</source>
        <translation>Klasse %1 („%2“)</translation>
    </message>
    <message>
        <source>class %1 (&quot;%2&quot;)</source>
        <translation>Klasse %1 („%2“)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;: another row already has this value.</source>
        <translation>„%1“ kann „%2“ nicht annehmen: Eine andere Zeile hat diesen Wert bereits.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; needs a value.</source>
        <translation>„%1“ braucht einen Wert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot take &quot;%2&quot;.</source>
        <translation>„%1“ kann „%2“ nicht annehmen.</translation>
    </message>
    <message>
        <source>The row cannot be stored: %1</source>
        <translation>Die Zeile kann nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>%1 is no longer in the configuration as it was shown: another program deleted it or gave it another number. &quot;%2&quot; was not stored.</source>
        <translation>%1 ist nicht mehr so in der Konfiguration, wie sie angezeigt wurde: Ein anderes Programm hat sie gelöscht oder umnummeriert. „%2“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; of %2 has changed since it was shown: it now holds &quot;%3&quot;. &quot;%4&quot; was not stored.</source>
        <translation>„%1“ von %2 hat sich seit der Anzeige geändert: Es enthält jetzt „%3“. „%4“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>%1 has changed since it was shown. &quot;%2&quot; was not stored.</source>
        <translation>%1 hat sich seit der Anzeige geändert. „%2“ wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>The classes cannot be read: %1</source>
        <translation>Die Klassen können nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The class cannot be read again: %1</source>
        <translation>Die Klasse kann nicht erneut gelesen werden: %1</translation>
    </message>
    <message>
        <source>The classes cannot be stored: %1</source>
        <translation>Die Klassen können nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>the quoted cell that begins on line %1 has no closing quote</source>
        <translation>der Zelle in Anführungszeichen ab Zeile %1 fehlt das schließende Anführungszeichen</translation>
    </message>
</context>
<context>
    <name>model::refdata</name>
    <message>
        <source>no reference table %1</source>
        <translation>keine Referenztabelle %1</translation>
    </message>
    <message>
        <source>The rows of %1 cannot be read: %2</source>
        <translation>Die Zeilen von %1 können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The classes cannot be read: %1</source>
        <translation>Die Klassen können nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>store::Backend</name>
    <message>
        <source>the store is not open</source>
        <translation>der Speicher ist nicht geöffnet</translation>
    </message>
    <message>
        <source>the store is open on the driver %1, which KIVO does not know</source>
        <translation>der Speicher ist mit dem Treiber %1 geöffnet, den KIVO nicht kennt</translation>
    </message>
</context>
<context>
    <name>store::Database</name>
    <message>
        <source>a copy of the store</source>
        <translation>eine Kopie des Speichers</translation>
    </message>
    <message>
        <source>a copy</source>
        <translation>eine Kopie</translation>
    </message>
    <message>
        <source>the store</source>
        <translation>der Speicher</translation>
    </message>
    <message>
        <source>the copy %1 was written, but %2</source>
        <translation>die Kopie %1 wurde geschrieben, aber %2</translation>
    </message>
    <message>
        <source>the copy %1 could not be made: %2</source>
        <translation>die Kopie %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>the step to version %1 (%2) failed: %3</source>
        <translation>der Schritt zu Version %1 (%2) ist fehlgeschlagen: %3</translation>
    </message>
    <message>
        <source>it is not an SQLite database</source>
        <translation>er ist keine SQLite-Datenbank</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
    <message>
        <source>it holds no tables</source>
        <translation>er enthält keine Tabellen</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; is missing</source>
        <translation>die Tabelle „%1“ fehlt</translation>
    </message>
    <message>
        <source>its version %1 is none of KIVO&apos;s</source>
        <translation>seine Version %1 ist keine von KIVO</translation>
    </message>
    <message>
        <source>a journal file of %1</source>
        <translation>eine Journaldatei von %1</translation>
    </message>
    <message>
        <source>The store %1 could not be created: %2</source>
        <translation>Der Speicher %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>it could not be moved into place</source>
        <translation>er konnte nicht an seinen Platz verschoben werden</translation>
    </message>
    <message>
        <source>The store %1 cannot be opened: %2</source>
        <translation>Der Speicher %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>er ist keine Datei</translation>
    </message>
    <message>
        <source>the file cannot be read (no permission)</source>
        <translation>die Datei kann nicht gelesen werden (keine Berechtigung)</translation>
    </message>
    <message>
        <source>it is not a KIVO store (%1)</source>
        <translation>er ist kein KIVO-Speicher (%1)</translation>
    </message>
    <message>
        <source>no transaction is open</source>
        <translation>keine Transaktion ist offen</translation>
    </message>
    <message>
        <source>%1 (the folder %2 cannot be written, and a store keeps its journal files beside it)</source>
        <translation>%1 (in den Ordner %2 kann nicht geschrieben werden, und ein Speicher hält seine Journaldateien neben sich)</translation>
    </message>
    <message>
        <source>another program has made it a store of version %1 meanwhile</source>
        <translation>ein anderes Programm hat ihn inzwischen zu einem Speicher der Version %1 gemacht</translation>
    </message>
    <message>
        <source>The store %1 cannot be upgraded from version %2 to version %3: %4. It was left as it was.</source>
        <translation>Der Speicher %1 kann nicht von Version %2 auf Version %3 aktualisiert werden: %4. Er blieb, wie er war.</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; has no column &quot;%2&quot;</source>
        <translation>die Tabelle „%1“ hat keine Spalte „%2“</translation>
    </message>
    <message>
        <source>another program kept creating it</source>
        <translation>ein anderes Programm hat ihn immer wieder angelegt</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written</source>
        <translation>in den Ordner %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>%1; a store whose version does not match its tables is not upgraded. It was left unchanged.</source>
        <translation>%1; ein Speicher, dessen Version nicht zu seinen Tabellen passt, wird nicht aktualisiert. Er blieb unverändert.</translation>
    </message>
    <message>
        <source>it was made by a newer KIVO: it is a store of version %1, and this program knows the versions up to %2. It was left unchanged.</source>
        <translation>er wurde von einem neueren KIVO angelegt: Er ist ein Speicher der Version %1, und dieses Programm kennt die Versionen bis %2. Er blieb unverändert.</translation>
    </message>
    <message>
        <source>The store %1 was upgraded from version %2 to version %3; the store as it was is kept in %4.</source>
        <translation>Der Speicher %1 wurde von Version %2 auf Version %3 aktualisiert; der Speicher, wie er war, liegt in %4.</translation>
    </message>
</context>
<context>
    <name>store::FileBackend</name>
    <message>
        <source>the store is not open</source>
        <translation>der Speicher ist nicht geöffnet</translation>
    </message>
    <message>
        <source>the store&apos;s data version cannot be read</source>
        <translation>die Datenversion des Speichers kann nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>store::Journal</name>
    <message>
        <source>The change was stored; the connection to the server broke before the server confirmed it.</source>
        <translation>Die Änderung wurde gespeichert; die Verbindung zum Server brach ab, bevor der Server sie bestätigte.</translation>
    </message>
    <message>
        <source>the connection to the store %1 broke before the server confirmed the change, and the change is not in the store: nothing was changed</source>
        <translation>die Verbindung zum Speicher %1 brach ab, bevor der Server die Änderung bestätigte, und die Änderung ist nicht im Speicher: nichts wurde geändert</translation>
    </message>
    <message>
        <source>the connection to the store %1 broke before the server confirmed the change, and whether it was stored cannot be told: %2; &quot;kivo-cli history&quot; shows whether it is there</source>
        <translation>die Verbindung zum Speicher %1 brach ab, bevor der Server die Änderung bestätigte, und ob sie gespeichert wurde, lässt sich nicht sagen: %2; &quot;kivo-cli history&quot; zeigt, ob sie da ist</translation>
    </message>
</context>
<context>
    <name>store::Libpq</name>
    <message>
        <source>PostgreSQL&apos;s client library (libpq.so.5) cannot be loaded: %1</source>
        <translation>Die Client-Bibliothek von PostgreSQL (libpq.so.5) kann nicht geladen werden: %1</translation>
    </message>
</context>
<context>
    <name>store::Migrations</name>
    <message>
        <source>the table &quot;%1&quot; is missing</source>
        <translation>die Tabelle „%1“ fehlt</translation>
    </message>
    <message>
        <source>the key of the table &quot;%1&quot; is not AUTOINCREMENT</source>
        <translation>der Schlüssel der Tabelle „%1“ ist nicht AUTOINCREMENT</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; does not begin with the key of version 1</source>
        <translation>die Tabelle „%1“ beginnt nicht mit dem Schlüssel der Version 1</translation>
    </message>
    <message>
        <source>the table &quot;package&quot; has no column &quot;package_key&quot;</source>
        <translation>die Tabelle „package“ hat keine Spalte „package_key“</translation>
    </message>
    <message>
        <source>the table &quot;package&quot; lacks the name column and key that versions 1 and 2 made</source>
        <translation>der Tabelle „package“ fehlen die Namensspalte und der Schlüssel, die die Versionen 1 und 2 anlegten</translation>
    </message>
    <message>
        <source>the index &quot;package_list&quot; is missing</source>
        <translation>der Index „package_list“ fehlt</translation>
    </message>
    <message>
        <source>the name &quot;package_list&quot;, which version 4 gives an index, is taken</source>
        <translation>der Name „package_list“, den Version 4 einem Index gibt, ist belegt</translation>
    </message>
    <message>
        <source>the journal&apos;s &quot;%1&quot; is missing</source>
        <translation>„%1“ des Protokolls fehlt</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot;, which version 5 gives the journal, is taken</source>
        <translation>der Name „%1“, den Version 5 dem Protokoll gibt, ist belegt</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot;, which version 6 gives a table, is taken</source>
        <translation>der Name „%1“, den Version 6 einer Tabelle gibt, ist belegt</translation>
    </message>
    <message>
        <source>row ids that are never given again</source>
        <translation>Zeilennummern, die nie wieder vergeben werden</translation>
    </message>
    <message>
        <source>configuration names unique without regard to case</source>
        <translation>Konfigurationsnamen, eindeutig ohne Rücksicht auf Groß- und Kleinschreibung</translation>
    </message>
    <message>
        <source>the list read from an index</source>
        <translation>die Liste, aus einem Index gelesen</translation>
    </message>
    <message>
        <source>the change journal</source>
        <translation>das Änderungsprotokoll</translation>
    </message>
    <message>
        <source>the base of each configuration pulled from a server</source>
        <translation>die Basis jeder von einem Server geholten Konfiguration</translation>
    </message>
    <message>
        <source>it records version %1, but %2, which version %3 has</source>
        <translation>er verzeichnet Version %1, aber %2, was Version %3 hat</translation>
    </message>
    <message>
        <source>it records version %1, but it holds what version %2 adds (%3)</source>
        <translation>er verzeichnet Version %1, enthält aber, was Version %2 hinzufügt (%3)</translation>
    </message>
    <message>
        <source>it records version %1, but %2</source>
        <translation>er verzeichnet Version %1, aber %2</translation>
    </message>
</context>
<context>
    <name>store::Recordset</name>
    <message>
        <source>There is no current row to store.</source>
        <translation>Es gibt keine aktuelle Zeile zum Speichern.</translation>
    </message>
    <message>
        <source>%1 now holds &quot;%2&quot;</source>
        <translation>%1 enthält jetzt „%2“</translation>
    </message>
    <message>
        <source>another program changed this row meanwhile (%1), so the values were not stored</source>
        <translation>ein anderes Programm hat diese Zeile inzwischen geändert (%1), daher wurden die Werte nicht gespeichert</translation>
    </message>
    <message>
        <source>There is no table to store into.</source>
        <translation>Es gibt keine Tabelle zum Speichern.</translation>
    </message>
    <message>
        <source>its configuration was deleted</source>
        <translation>ihre Konfiguration wurde gelöscht</translation>
    </message>
    <message>
        <source>another program deleted this row meanwhile, so the values were not stored</source>
        <translation>ein anderes Programm hat diese Zeile inzwischen gelöscht, daher wurden die Werte nicht gespeichert</translation>
    </message>
    <message>
        <source>There is no current row to delete.</source>
        <translation>Es gibt keine aktuelle Zeile zum Löschen.</translation>
    </message>
    <message>
        <source>another program deleted this row meanwhile</source>
        <translation>ein anderes Programm hat diese Zeile inzwischen gelöscht</translation>
    </message>
</context>
<context>
    <name>store::RowUpdate</name>
    <message>
        <source>the table %1 has no column &quot;%2&quot;</source>
        <translation>die Tabelle %1 hat keine Spalte „%2“</translation>
    </message>
    <message>
        <source>the server did not answer every statement</source>
        <translation>der Server hat nicht auf jede Anweisung geantwortet</translation>
    </message>
    <message>
        <source>another program keeps changing this row</source>
        <translation>ein anderes Programm ändert diese Zeile immer wieder</translation>
    </message>
</context>
<context>
    <name>store::ServerBackend</name>
    <message>
        <source>The store %1 cannot be opened: %2</source>
        <translation>Der Speicher %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>, and it cannot be made again: </source>
        <translation>, und sie kann nicht neu hergestellt werden: </translation>
    </message>
    <message>
        <source>the server is reached through a connection pooler (pool_mode=transaction), which keeps no connection the program&apos;s to listen on</source>
        <translation>der Server wird über einen Verbindungspooler erreicht (pool_mode=transaction), der dem Programm keine eigene Verbindung zum Lauschen lässt</translation>
    </message>
    <message>
        <source>cannot start a transaction within a transaction</source>
        <translation>eine Transaktion kann nicht innerhalb einer Transaktion begonnen werden</translation>
    </message>
    <message>
        <source>a statement of the command failed on the server</source>
        <translation>eine Anweisung des Befehls ist auf dem Server fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>store::ServerStore</name>
    <message>
        <source>it holds no tables</source>
        <translation>er enthält keine Tabellen</translation>
    </message>
    <message>
        <source>it records no version</source>
        <translation>er verzeichnet keine Version</translation>
    </message>
    <message>
        <source>its table %1 holds %2 rows, and a store records one version</source>
        <translation>seine Tabelle %1 enthält %2 Zeilen, und ein Speicher verzeichnet eine Version</translation>
    </message>
    <message>
        <source>its version %1 is none of KIVO&apos;s</source>
        <translation>seine Version %1 ist keine von KIVO</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; is missing</source>
        <translation>die Tabelle „%1“ fehlt</translation>
    </message>
    <message>
        <source>the table &quot;%1&quot; has no column &quot;%2&quot;</source>
        <translation>die Tabelle „%1“ hat keine Spalte „%2“</translation>
    </message>
    <message>
        <source>it is not a KIVO store (%1)</source>
        <translation>er ist kein KIVO-Speicher (%1)</translation>
    </message>
    <message>
        <source>it was made by a newer KIVO: it is a store of version %1, and this program knows the versions up to %2. It was left unchanged.</source>
        <translation>er wurde von einem neueren KIVO angelegt: Er ist ein Speicher der Version %1, und dieses Programm kennt die Versionen bis %2. Er blieb unverändert.</translation>
    </message>
    <message>
        <source>it is a store of version %1, and this program works on version %2: the owner of the stores upgrades them with &quot;kivo-cli --server URI upgrade&quot;. It was left unchanged.</source>
        <translation>er ist ein Speicher der Version %1, und dieses Programm arbeitet mit Version %2: Der Eigentümer der Speicher aktualisiert sie mit „kivo-cli --server URI upgrade“. Er blieb unverändert.</translation>
    </message>
    <message>
        <source>it records version %1, which no server store can have; it was left unchanged</source>
        <translation>er verzeichnet Version %1, die kein Server-Speicher haben kann; er blieb unverändert</translation>
    </message>
    <message>
        <source>it could not be made: %1</source>
        <translation>er konnte nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>the server URI carries a password; give it through PGPASSWORD or ~/.pgpass instead, so it is never shown or kept</source>
        <translation>die Server-URI enthält ein Passwort; geben Sie es stattdessen über PGPASSWORD oder ~/.pgpass an, damit es nie angezeigt oder aufbewahrt wird</translation>
    </message>
    <message>
        <source>the server &quot;%1&quot; is not a PostgreSQL connection URI (it must begin with postgresql://)</source>
        <translation>der Server „%1“ ist keine PostgreSQL-Verbindungs-URI (sie muss mit postgresql:// beginnen)</translation>
    </message>
    <message>
        <source> (an &apos;@&apos; after its host part reads as a password holding a &apos;/&apos;; an &apos;@&apos; of a database name is written %40)</source>
        <translation> (ein &apos;@&apos; nach dem Host-Teil gilt als Passwort mit einem &apos;/&apos;; ein &apos;@&apos; im Namen einer Datenbank wird %40 geschrieben)</translation>
    </message>
    <message>
        <source>the server URI cannot be read: %1</source>
        <translation>die Server-URI kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the value of %1 in the server URI holds a &apos;;&apos;, which the connection options cannot pass on</source>
        <translation>der Wert von %1 in der Server-URI enthält ein &apos;;&apos;, das die Verbindungsoptionen nicht weitergeben können</translation>
    </message>
    <message>
        <source>the connection cannot be made</source>
        <translation>die Verbindung kann nicht hergestellt werden</translation>
    </message>
    <message>
        <source>The store %1 cannot be opened: %2</source>
        <translation>Der Speicher %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>it was made by a newer KIVO: it is a store of version %1, and this program knows the versions up to %2</source>
        <translation>er wurde von einem neueren KIVO angelegt: Er ist ein Speicher der Version %1, und dieses Programm kennt die Versionen bis %2</translation>
    </message>
    <message>
        <source>the server URI cannot be read</source>
        <translation>die Server-URI kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>the local server</source>
        <translation>der lokale Server</translation>
    </message>
    <message>
        <source> port %1</source>
        <translation> Port %1</translation>
    </message>
    <message>
        <source>, the default database</source>
        <translation>, die Standarddatenbank</translation>
    </message>
    <message>
        <source>, database %1</source>
        <translation>, Datenbank %1</translation>
    </message>
    <message>
        <source>no step to version %1 is known</source>
        <translation>kein Schritt zur Version %1 ist bekannt</translation>
    </message>
    <message>
        <source>made at version %1</source>
        <translation>mit Version %1 angelegt</translation>
    </message>
    <message>
        <source>it records version %1, which no server store can have</source>
        <translation>er verzeichnet Version %1, die kein Serverspeicher haben kann</translation>
    </message>
    <message>
        <source>only its owner, the role %1, may upgrade it</source>
        <translation>nur sein Eigentümer, die Rolle %1, darf ihn aktualisieren</translation>
    </message>
    <message>
        <source>at version %1 already; its journal now keeps each change&apos;s command id</source>
        <translation>bereits auf Version %1; sein Journal hält nun die Befehlskennung jeder Änderung fest</translation>
    </message>
    <message>
        <source>at version %1 already</source>
        <translation>bereits auf Version %1</translation>
    </message>
    <message>
        <source>upgraded from version %1 to version %2</source>
        <translation>von Version %1 auf Version %2 aktualisiert</translation>
    </message>
    <message>
        <source>%1; it was left as it was</source>
        <translation>%1; er blieb, wie er war</translation>
    </message>
    <message>
        <source>The store %1: %2.</source>
        <translation>Der Speicher %1: %2.</translation>
    </message>
    <message>
        <source>The store %1 cannot be upgraded: %2.</source>
        <translation>Der Speicher %1 kann nicht aktualisiert werden: %2.</translation>
    </message>
    <message>
        <source>the connection to the server%1 was lost (it may have been stopped or restarted)</source>
        <translation>die Verbindung zum Server%1 ist abgebrochen (er wurde vielleicht angehalten oder neu gestartet)</translation>
    </message>
    <message>
        <source>the server cannot be reached: %1</source>
        <translation>der Server ist nicht erreichbar: %1</translation>
    </message>
</context>
<context>
    <name>store::ServerUri</name>
    <message>
        <source>the server URI&apos;s pool_mode must be given once, as &quot;direct&quot; or &quot;transaction&quot;</source>
        <translation>pool_mode der Server-URI muss einmal angegeben sein, als „direct“ oder „transaction“</translation>
    </message>
</context>
<context>
    <name>store::SqliteHandle</name>
    <message>
        <source>the store is not open</source>
        <translation>der Speicher ist nicht geöffnet</translation>
    </message>
    <message>
        <source>the store is open on the driver %1, not on Qt&apos;s SQLite driver</source>
        <translation>der Speicher ist mit dem Treiber %1 geöffnet, nicht mit Qts SQLite-Treiber</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
</context>
<context>
    <name>store::journal</name>
    <message>
        <source>the new row %1 of %2 is not there</source>
        <translation>die neue Zeile %1 von %2 ist nicht da</translation>
    </message>
    <message>
        <source>the journal could not be pruned: %1</source>
        <translation>das Protokoll konnte nicht gekürzt werden: %1</translation>
    </message>
</context>
<context>
    <name>store::pg</name>
    <message>
        <source>the connection to the server was lost during the read</source>
        <translation>die Verbindung zum Server ist während des Lesens abgebrochen</translation>
    </message>
    <message>
        <source>the server sent a row of a form the read does not know</source>
        <translation>der Server sandte eine Zeile einer Form, die das Lesen nicht kennt</translation>
    </message>
    <message>
        <source>the store is not open</source>
        <translation>der Speicher ist nicht geöffnet</translation>
    </message>
    <message>
        <source>the store is open on the driver %1, not on a PostgreSQL driver</source>
        <translation>der Speicher ist mit dem Treiber %1 geöffnet, nicht mit einem PostgreSQL-Treiber</translation>
    </message>
    <message>
        <source>a copy is under way on the connection</source>
        <translation>auf der Verbindung läuft gerade eine Kopie</translation>
    </message>
    <message>
        <source>the server gave no reason</source>
        <translation>der Server nannte keinen Grund</translation>
    </message>
</context>
<context>
    <name>store::valuetext</name>
    <message>
        <source>it must be a whole number from %1 to %2</source>
        <translation>er muss eine ganze Zahl von %1 bis %2 sein</translation>
    </message>
    <message>
        <source>it must be 0 or 1</source>
        <translation>er muss 0 oder 1 sein</translation>
    </message>
    <message>
        <source>it must be a number</source>
        <translation>er muss eine Zahl sein</translation>
    </message>
</context>
</TS>
