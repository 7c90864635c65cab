#include "colors.inc" 
#include "shapes.inc" 
#include "shapes2.inc" 
#include "shapesq.inc" 
#include "textures.inc" 

camera 						/*--- Scene Viewpoint ---*/ 
  { 
   location < 5.000000 6.000000 -9.000000 > 
   look_at  < 0.000000 0.800000 0.000000 > 
   up       < 0.0 1.0 0.0 > 
   right    < 1.333333 0.0 0.0 > 
  } 

object 						/*--- Light Source ---*/ 
  {                              
   light_source { < -10.000000 20.000000 -15.000000 > color White } 
  }                              

#declare Table = 

  object      
    {         
     union       
       {      
	intersection 
	  {          
	   Cube      
	   scale     < 3.000000 0.150000 2.000000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 0.000000 2.150000 0.000000 > 
	  }            

	intersection 
	  {          
	   Disk_Y    
	   scale     < 0.200000 1.500000 0.200000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < -2.600000 0.500000 -1.600000 > 
	  }          

	sphere { < -2.600000 -1.000000 -1.600000 > 0.200000 }	/* Cylinder Caps */
	sphere { < -2.600000 2.000000 -1.600000 > 0.200000 }

	intersection 
	  {          
	   Disk_Y    
	   scale     < 0.200000 1.500000 0.200000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 2.600000 0.500000 -1.600000 > 
	  }          

	sphere { < 2.600000 -1.000000 -1.600000 > 0.200000 }	/* Cylinder Caps */
	sphere { < 2.600000 2.000000 -1.600000 > 0.200000 }

	intersection 
	  {          
	   Disk_Y    
	   scale     < 0.200000 1.500000 0.200000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < -2.600000 0.500000 1.600000 > 
	  }          

	sphere { < -2.600000 -1.000000 1.600000 > 0.200000 }	/* Cylinder Caps */
	sphere { < -2.600000 2.000000 1.600000 > 0.200000 }

	intersection 
	  {          
	   Disk_Y    
	   scale     < 0.200000 1.500000 0.200000 > 
	   rotate    < 0.000000 0.000000 0.000000 > 
	   translate < 2.600000 0.500000 1.600000 > 
	  }          

	sphere { < 2.600000 -1.000000 1.600000 > 0.200000 }	/* Cylinder Caps */
	sphere { < 2.600000 2.000000 1.600000 > 0.200000 }

       } 
    }    

composite 
  {       
   object 
     {    
      Table  
        scale     < 1.000000 1.000000 1.000000 > 
        rotate    < 0.000000 0.000000 0.000000 > 
        translate < 0.000000 0.000000 0.000000 > 
        texture { color White } 
     }   
   }     

